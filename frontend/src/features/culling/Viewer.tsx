// The photo on screen, large, or what stands in for it.
import { Image as ImageIcon, ImageOff, Loader2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke } from '../../bridge';
import { useCullingStore } from '../../stores/culling';
import { FirstRunImport } from '../library/FirstRunImport';
import type { PhotoAsset } from '../../records/library';
import { recheckAssetFile } from './logic/fileChecks';
import { viewerSource } from './logic/imageSource';
import { useViewerFit } from './logic/viewerFit';
import { PhotoLayers, useAheadSources, useMeasuredFit } from './PhotoLayers';
import { RatingBadge } from './RatingBadge';
import { RatingMarks } from './RatingMarks';
import { useShownMarks } from './useShownMarks';
import { NotInFolderMark } from '../proofing/NotInFolderMark';
import { FileStateMark } from './FileStateMark';
import { PairMark } from './PairMark';
import { Placeholder } from './Placeholder';
import { useShownRating } from './useShownRating';

export function Viewer() {
  const { t } = useTranslation();
  const folderId = useCullingStore((state) => state.activeFolderId);
  const scanning = useCullingStore((state) => state.isScanning);
  const asset = useCullingStore((state) => state.currentAsset);
  const fit = useViewerFit((state) => state.fit);
  const source = viewerSource(asset, fit);
  const measured = useMeasuredFit();
  const ahead = useAheadSources();
  const rating = useShownRating(asset);
  const marks = useShownMarks(asset);
  // Pictures that failed to load. A failure lasts until the photo on screen
  // changes, except for pictures still kept ahead: their layers already
  // failed, so they count as failed until they are dropped and made anew.
  const [failed, setFailed] = useState<ReadonlySet<string>>(() => new Set());
  const onFailed = useCallback((url: string) => setFailed((known) => new Set(known).add(url)), []);
  const assetId = asset?.id;
  const aheadNow = useRef(ahead);
  aheadNow.current = ahead;
  useEffect(() => {
    setFailed((known) => {
      const kept = [...known].filter((url) => aheadNow.current.includes(url));
      return kept.length === known.size ? known : new Set(kept);
    });
  }, [assetId]);
  // The photo's own picture could not be served: its file may be gone.
  const pictureFailed = source !== null && failed.has(source);
  useEffect(() => {
    if (pictureFailed && assetId) void recheckAssetFile(assetId, { store: useCullingStore, invoke });
  }, [pictureFailed, assetId]);

  if (folderId === null) return <FirstRunImport />;
  if (!asset && scanning)
    return <Placeholder icon={<Loader2 size={40} className="animate-spin" />}>{t('workspace.scanning')}</Placeholder>;
  if (!asset) return <Placeholder icon={<ImageIcon size={40} />}>{t('workspace.noPhotos')}</Placeholder>;
  const shown = source && !failed.has(source) ? { asset, url: source } : null;
  return (
    <div ref={measured} className="relative isolate h-full">
      <PhotoLayers shown={shown} ahead={ahead} onFailed={onFailed} />
      {!shown && <MissingPicture asset={asset} />}
      <div className="absolute left-3 top-3 z-10 flex max-w-[calc(100%-1.5rem)] flex-col items-start gap-1">
        {asset.remotePreviewUrl ? (
          <NotInFolderMark />
        ) : (
          <>
            <RatingBadge tag={rating.tag} />
            <RatingMarks marks={marks} />
          </>
        )}
        {rating.notSavedReason !== null && <NotSaved reason={rating.notSavedReason} />}
        <FileStateMark asset={asset} />
        <PairMark asset={asset} />
      </div>
    </div>
  );
}

/** "Not saved yet" under the rating of a photo whose rating the catalogue could not store, with the reason. */
function NotSaved({ reason }: { reason: string }) {
  const { t } = useTranslation();
  return (
    <span
      data-testid="rating-not-saved"
      role="status"
      className="inline-flex max-w-md flex-col rounded-md bg-black/75 px-2 py-1 text-xs text-white shadow"
    >
      <span className="font-semibold text-reject">{t('rating.notSaved')}</span>
      <span className="break-words font-mono text-white/80">{reason}</span>
    </span>
  );
}

/**
 * What stands in for a photo without a picture to show: its failure when the
 * preview could not be made, the extraction under way for a RAW file, else
 * the file name.
 */
function MissingPicture({ asset }: { asset: PhotoAsset }) {
  const { t } = useTranslation();
  if (asset.previewStatus === 'error')
    return (
      <Placeholder icon={<ImageOff size={40} />}>
        <div data-testid="viewer-preview-failed" role="status" className="max-w-md text-center">
          <div className="text-ink">{asset.fileName}</div>
          <div>{t('workspace.noPreview')}</div>
          {asset.errorCode && <div className="mt-1 break-words font-mono text-xs">{asset.errorCode}</div>}
        </div>
      </Placeholder>
    );
  if (asset.mediaType === 'raw')
    return (
      <Placeholder icon={<Loader2 size={40} className="animate-spin" />}>
        <div className="text-center">
          <div className="text-ink">{asset.fileName}</div>
          <div>{t('workspace.rawExtracting')}</div>
        </div>
      </Placeholder>
    );
  return <Placeholder icon={<ImageIcon size={40} />}>{asset.fileName}</Placeholder>;
}
