// The mark of a photo whose file the last scan did not find or could not
// read: an icon and the word, so it reads without its colour. The photo's
// rating stays and is shown beside it.
import { FileWarning, FileX, type LucideIcon } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { FileState, PhotoAsset } from '../../records/library';

const LOOK: Readonly<Record<Exclude<FileState, 'present'>, { icon: LucideIcon; label: string; hint: string }>> = {
  missing: { icon: FileX, label: 'photo.missing', hint: 'photo.missingHint' },
  unreadable: { icon: FileWarning, label: 'photo.unreadable', hint: 'photo.unreadableHint' },
};

export interface FileStateMarkProps {
  asset: PhotoAsset | null | undefined;
  /** "badge" over the viewer (with the read error), "cell" for a filmstrip cell. */
  tone?: 'badge' | 'cell';
  className?: string;
}

/** "Missing" or "Unreadable" for such a photo; nothing for a photo whose file is there. */
export function FileStateMark({ asset, tone = 'badge', className = '' }: FileStateMarkProps) {
  const { t } = useTranslation();
  const state = asset?.fileState;
  if (!asset || !state || state === 'present') return null;
  const { icon: Icon, label, hint } = LOOK[state];
  const title = asset.fileError ? `${t(hint)}: ${asset.fileError}` : t(hint);
  if (tone === 'cell')
    return (
      <span
        data-testid="file-state-mark"
        data-file-state={state}
        title={title}
        className={`rounded-sm bg-black/75 px-0.5 text-[8px] font-semibold uppercase leading-3 text-maybe ${className}`}
      >
        {t(label)}
      </span>
    );
  return (
    <span
      data-testid="file-state-badge"
      data-file-state={state}
      title={title}
      className={`inline-flex max-w-md items-center gap-1 rounded-full bg-black/75 px-2 py-0.5 text-xs font-semibold text-maybe shadow ${className}`}
    >
      <Icon size={12} strokeWidth={3} aria-hidden />
      <span className="uppercase tracking-wide">{t(label)}</span>
      {asset.fileError && <span className="truncate font-mono font-normal normal-case text-white/80">{asset.fileError}</span>}
    </span>
  );
}
