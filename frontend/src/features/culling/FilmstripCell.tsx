// One thumbnail of the filmstrip with its rating mark: the small picture the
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
import { RatingBadge } from './RatingBadge';
import { RatingMarks } from './RatingMarks';
import { useShownMarks } from './useShownMarks';
import { FileStateMark } from './FileStateMark';
import { PairMark } from './PairMark';
import type { StackMarks } from './logic/stacks';
import { StackMark } from './StackMark';
import { useShownRating } from './useShownRating';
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

export interface FilmstripCellProps extends StackMarks {
  asset: PhotoAsset | undefined;
  index: number;
  current: boolean;
  onSelect(index: number): void;
}

export const FilmstripCell = memo(function FilmstripCell({ asset, index, current, onSelect, ...stack }: FilmstripCellProps) {
  const source = filmstripSource(asset);
  const [failedSource, setFailedSource] = useState<string | null>(null);
  const letIn = useLetIn(source !== failedSource ? source : null, index);
  const shown = useShownRating(asset).tag;
  const marks = useShownMarks(asset);
  // Client photos carry the client's picks, not ratings of their own.
  const rating = asset && !asset.remotePreviewUrl ? shown : undefined;
  return (
    <button
      type="button"
      data-testid="filmstrip-cell"
      data-index={index}
      data-file-name={asset?.fileName}
      data-stack={stack.stackKind ? `${stack.stackKind}-${stack.stackFolded ? 'folded' : 'open'}` : undefined}
      aria-current={current}
      onClick={() => onSelect(index)}
      className={`group relative mr-1 h-10 w-14 shrink-0 overflow-hidden rounded-sm bg-panel ${
        current ? 'scale-95 border border-brand ring-2 ring-brand' : ''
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
            className={`h-full w-full object-contain ${current ? '' : 'opacity-40 group-hover:opacity-70'}`}
          />
        )
      ) : (
        <span className={`text-[9px] text-ink-muted ${current ? '' : 'opacity-40 group-hover:opacity-70'}`}>
          {asset?.mediaType === 'raw' ? 'RAW' : '…'}
        </span>
      )}
      <RatingBadge tag={rating} tone="mark" className="absolute right-0.5 top-0.5" />
      {rating !== undefined && <RatingMarks marks={marks} tone="cell" className="absolute bottom-0.5 right-0.5" />}
      <FileStateMark asset={asset} tone="cell" className="absolute bottom-0.5 left-0.5" />
      <PairMark asset={asset} tone="cell" className="absolute bottom-0.5 right-0.5" />
      <StackMark {...stack} />
    </button>
  );
});
