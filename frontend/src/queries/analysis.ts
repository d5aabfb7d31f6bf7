// One photo's image analysis in the read cache.
import type { QueryObserverOptions } from '@tanstack/react-query';
import { invoke, type Invoke } from '../bridge';
import type { PhotoAnalysis } from '../records/analysis';

/** The read cache's key of every photo's analysis. */
export const ANALYSES_KEY = ['analysis'] as const;

/** The read cache's key of the analysis of `assetId`. */
export const analysisKey = (assetId: string | null) => [...ANALYSES_KEY, assetId] as const;

/** The analysis of `assetId`: null until the core has analysed its preview, or when it cannot be read. */
export function analysisQuery(assetId: string | null, run: Invoke = invoke) {
  return {
    queryKey: analysisKey(assetId),
    queryFn: () => (assetId === null ? Promise.resolve(null) : run('get_photo_analysis', { assetId }).catch(() => null)),
    enabled: assetId !== null,
    staleTime: 300_000,
  } satisfies QueryObserverOptions<PhotoAnalysis | null>;
}
