// The mark of a photo that is a RAW+JPEG or RAW+HEIF pair: one photo, two
// files. The hint names both files.
import { useTranslation } from 'react-i18next';
import type { PhotoAsset } from '../../records/library';

export interface PairMarkProps {
  asset: PhotoAsset | null | undefined;
  /** "badge" over the viewer, "cell" for a filmstrip cell. */
  tone?: 'badge' | 'cell';
  className?: string;
}

/** The other file's name: the photo's stem with the partner's extension. */
function partnerName(asset: PhotoAsset): string {
  const dot = asset.fileName.lastIndexOf('.');
  const stem = dot > 0 ? asset.fileName.slice(0, dot) : asset.fileName;
  return `${stem}.${asset.pairedExtension ?? ''}`;
}

/** "RAW+JPEG" (or "RAW+HEIF", when a HEIF stands for the pair) on a paired photo; nothing on a photo of one file. */
export function PairMark({ asset, tone = 'badge', className = '' }: PairMarkProps) {
  const { t } = useTranslation();
  if (!asset?.pairedAssetId) return null;
  const title = t('photo.rawJpegHint', { files: `${asset.fileName}, ${partnerName(asset)}` });
  const look =
    tone === 'cell'
      ? 'rounded-sm bg-black/75 px-0.5 text-[8px] leading-3'
      : 'rounded-full bg-black/75 px-2 py-0.5 text-xs shadow';
  return (
    <span data-testid="pair-mark" title={title} className={`font-semibold text-white ${look} ${className}`}>
      {t(/\.(heic|heif)$/i.test(asset.fileName) ? 'photo.rawHeif' : 'photo.rawJpeg')}
    </span>
  );
}
