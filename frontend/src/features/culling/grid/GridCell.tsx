// One cell of the grid: the photo's picture (the small picture from the
// file's EXIF block at once, the cell-sized picture over it once loaded),
// its file name, flag, stars, label, RAW+JPEG mark, the marks of its burst
// or bracket and the "missing" or "no preview" states. Clicks select (see logic/selecting); a double-click opens
// the photo in the loupe.
import { memo, useState, useSyncExternalStore, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { PhotoAsset } from '../../../records/library';
import { FileStateMark } from '../FileStateMark';
import { filmstripSource } from '../logic/imageSource';
import { PairMark } from '../PairMark';
import { RatingBadge } from '../RatingBadge';
import type { StackMarks } from '../logic/stacks';
import { RatingMarks } from '../RatingMarks';
import { StackMark } from '../StackMark';
import { useShownMarks } from '../useShownMarks';
import { useShownRating } from '../useShownRating';
import type { CellLoader } from './cellLoader';

export interface GridCellProps extends StackMarks {
  asset: PhotoAsset | undefined;
  index: number;
  /** The cell picture's address; null when the photo has none yet. */
  cellUrl: string | null;
  loader: CellLoader;
  size: number;
  left: number;
  top: number;
  current: boolean;
  selected: boolean;
  onClick(index: number, event: MouseEvent): void;
  onOpen(index: number): void;
}

export const GridCell = memo(function GridCell(props: GridCellProps) {
  const { asset, index, cellUrl, loader, size, left, top, current, selected, onClick, onOpen, ...stack } = props;
  const { t } = useTranslation();
  const thumbnail = filmstripSource(asset);
  const [failedThumbnail, setFailedThumbnail] = useState<string | null>(null);
  const cellReady = useSyncExternalStore(loader.subscribe, () => cellUrl !== null && loader.isReady(cellUrl));
  const tag = useShownRating(asset).tag;
  const marks = useShownMarks(asset);
  const rating = asset && !asset.remotePreviewUrl ? tag : undefined;
  const picture = cellReady ? cellUrl : thumbnail !== failedThumbnail ? thumbnail : null;
  return (
    <div
      role="gridcell"
      data-testid="grid-cell"
      data-index={index}
      data-asset-id={asset?.id}
      data-stack={stack.stackKind ? `${stack.stackKind}-${stack.stackFolded ? 'folded' : 'open'}` : undefined}
      data-picture={cellReady ? 'cell' : picture ? 'thumbnail' : 'none'}
      aria-selected={selected}
      aria-current={current}
      onClick={(event) => onClick(index, event)}
      onDoubleClick={() => onOpen(index)}
      style={{ transform: `translate(${left}px, ${top}px)`, width: size }}
      className="absolute left-0 top-0 select-none"
    >
      <div
        style={{ height: size }}
        className={`relative flex items-center justify-center overflow-hidden rounded-sm bg-panel ${
          current ? 'ring-2 ring-brand' : selected ? 'ring-2 ring-brand/50' : ''
        } ${selected ? 'bg-brand/10' : ''}`}
      >
        {picture ? (
          <img
            src={picture}
            alt=""
            draggable={false}
            decoding="async"
            onError={() => picture === thumbnail && setFailedThumbnail(thumbnail)}
            className="h-full w-full object-contain"
          />
        ) : (
          <span data-testid="grid-no-preview" className="text-xs text-ink-muted">
            {asset?.mediaType === 'raw' ? t('workspace.rawExtracting') : t('grid.noPreview')}
          </span>
        )}
        <RatingBadge tag={rating} tone="mark" className="absolute right-1 top-1" />
        <FileStateMark asset={asset} tone="cell" className="absolute bottom-1 left-1" />
        <PairMark asset={asset} tone="cell" className="absolute bottom-1 right-1" />
        <StackMark {...stack} />
      </div>
      <div className="flex h-7 items-center gap-1 px-0.5 text-[11px] text-ink-muted">
        <span data-testid="grid-file-name" className="min-w-0 flex-1 truncate" title={asset?.fileName}>
          {asset?.fileName ?? '…'}
        </span>
        {rating !== undefined && <RatingMarks marks={marks} tone="cell" />}
      </div>
    </div>
  );
});
