// One thumbnail of the filmstrip with its rating dot: the small picture the
// camera stored in the file when there is one (see filmstripSource). Its
// picture shows once the thumbnail gate lets it in (see
// logic/thumbnailGate.ts). The whole picture is drawn (contain, not cover):
// repainting a cell with a cropped camera-sized picture made the web engine
// decode all of it again. The current cell's ring, scale and opacity change
// without a transition: an animated cell kept the whole window repainting
// for a quarter of a second after the strip caught up, and the next step's
// frame waited behind those frames.
import { memo, useEffect, useState, useSyncExternalStore } from 'react';
import type { PhotoAsset } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { filmstripSource } from './logic/imageSource';
import { createThumbnailGate } from './logic/thumbnailGate';

/** The one gate of the filmstrip's pictures. */
export const thumbnailGate = createThumbnailGate({ currentIndex: () => useCullingStore.getState().currentAssetIndex });

/** Whether `url` may be drawn now; asks the gate for it while the cell shows. */
function useLetIn(url: string | null, index: number): boolean {
  useEffect(() => {
    if (url === null) return;
    thumbnailGate.want(url, index);
    return () => thumbnailGate.drop(url);
  }, [url, index]);
  return useSyncExternalStore(thumbnailGate.subscribe, () => url !== null && thumbnailGate.isShown(url));
}

const DOT: Record<string, string> = { keep: 'bg-keep', maybe: 'bg-maybe', reject: 'bg-reject' };

export interface FilmstripCellProps {
  asset: PhotoAsset | undefined;
  index: number;
  current: boolean;
  onSelect(index: number): void;
}

export const FilmstripCell = memo(function FilmstripCell({ asset, index, current, onSelect }: FilmstripCellProps) {
  const source = filmstripSource(asset);
  const [failedSource, setFailedSource] = useState<string | null>(null);
  const letIn = useLetIn(source !== failedSource ? source : null, index);
  const dot = asset && !asset.remotePreviewUrl ? DOT[asset.ratingTag] : undefined;
  return (
    <button
      type="button"
      data-testid="filmstrip-cell"
      data-index={index}
      aria-current={current}
      onClick={() => onSelect(index)}
      className={`relative mr-1 h-10 w-14 shrink-0 overflow-hidden rounded-sm bg-panel ${
        current ? 'scale-95 border border-brand opacity-100 ring-2 ring-brand' : 'opacity-40 hover:opacity-70'
      }`}
    >
      {source && source !== failedSource ? (
        letIn && (
          <img
            src={source}
            alt=""
            loading="lazy"
            draggable={false}
            onLoad={() => thumbnailGate.settled(source)}
            onError={() => {
              thumbnailGate.settled(source);
              setFailedSource(source);
            }}
            className="h-full w-full object-contain"
          />
        )
      ) : (
        <span className="text-[9px] text-ink-muted">{asset?.mediaType === 'raw' ? 'RAW' : '…'}</span>
      )}
      {dot && <span data-testid="rating-dot" className={`absolute right-0.5 top-0.5 h-2 w-2 rounded-full ${dot}`} />}
    </button>
  );
});
