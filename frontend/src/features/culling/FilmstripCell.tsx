// One thumbnail of the filmstrip with its rating dot.
import { memo, useState } from 'react';
import type { PhotoAsset } from '../../records/library';
import { thumbnailSource } from './logic/imageSource';

const DOT: Record<string, string> = { keep: 'bg-keep', maybe: 'bg-maybe', reject: 'bg-reject' };

export interface FilmstripCellProps {
  asset: PhotoAsset | undefined;
  index: number;
  current: boolean;
  onSelect(index: number): void;
}

export const FilmstripCell = memo(function FilmstripCell({ asset, index, current, onSelect }: FilmstripCellProps) {
  const source = thumbnailSource(asset);
  const [failedSource, setFailedSource] = useState<string | null>(null);
  const dot = asset && !asset.remotePreviewUrl ? DOT[asset.ratingTag] : undefined;
  return (
    <button
      type="button"
      data-testid="filmstrip-cell"
      data-index={index}
      aria-current={current}
      onClick={() => onSelect(index)}
      className={`relative mr-1 h-10 w-14 shrink-0 overflow-hidden rounded-sm bg-panel transition-[opacity,transform] duration-standard ${
        current ? 'scale-95 border border-brand opacity-100 ring-2 ring-brand' : 'opacity-40 hover:opacity-70'
      }`}
    >
      {source && source !== failedSource ? (
        <img
          src={source}
          alt=""
          loading="lazy"
          draggable={false}
          onError={() => setFailedSource(source)}
          className="h-full w-full object-cover"
        />
      ) : (
        <span className="text-[9px] text-ink-muted">{asset?.mediaType === 'raw' ? 'RAW' : '…'}</span>
      )}
      {dot && <span data-testid="rating-dot" className={`absolute right-0.5 top-0.5 h-2 w-2 rounded-full ${dot}`} />}
    </button>
  );
});
