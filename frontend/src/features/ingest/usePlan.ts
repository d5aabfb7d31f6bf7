// The plan of the ingest the dialog describes, asked of the back end again
// a moment after the last change of the options.
import { useEffect, useState } from 'react';
import { invoke } from '../../bridge';
import { errorText } from '../../lib/errors';
import type { IngestOptions, IngestPlan } from '../../records/ingest';

/** Wait after the last change before the plan is asked for. */
export const PLAN_DELAY_MS = 300;

export interface PlanState {
  plan: IngestPlan | null;
  /** Why no plan could be made (a source that cannot be read, a destination inside a source). */
  error: string | null;
  planning: boolean;
}

/** The plan of `options` (none for null); an answer for options since changed is dropped. */
export function usePlan(options: IngestOptions | null): PlanState {
  const [state, setState] = useState<PlanState>({ plan: null, error: null, planning: false });
  const key = options ? JSON.stringify(options) : null;
  useEffect(() => {
    if (!key) {
      setState({ plan: null, error: null, planning: false });
      return;
    }
    let current = true;
    setState((before) => ({ ...before, planning: true }));
    const timer = setTimeout(() => {
      invoke('plan_ingest', { options: JSON.parse(key) as IngestOptions }).then(
        (plan) => current && setState({ plan, error: null, planning: false }),
        (error: unknown) => current && setState({ plan: null, error: errorText(error), planning: false }),
      );
    }, PLAN_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [key]);
  return state;
}
