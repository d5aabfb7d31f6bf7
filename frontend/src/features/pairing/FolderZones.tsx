// Step 0: the RAW and JPEG drop zones side by side and the direction's hint.
import { Folder } from 'lucide-react';
import type { RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { usePairingStore, type FolderZone } from '../../stores/pairing';

interface ZoneProps {
  zone: FolderZone;
  label: string;
  path: string;
  active: boolean;
  zoneRef: RefObject<HTMLButtonElement | null>;
  onPick(zone: FolderZone): void;
}

function DropZone({ zone, label, path, active, zoneRef, onPick }: ZoneProps) {
  const { t } = useTranslation();
  const line = active ? t('pairing.dropActive') : path ? t('pairing.clickChange') : t('pairing.dropHint');
  return (
    <button
      ref={zoneRef}
      type="button"
      data-zone={zone}
      data-drop-target={active || undefined}
      onClick={() => onPick(zone)}
      className={`flex min-h-[180px] min-w-0 flex-1 flex-col items-center justify-center gap-3 rounded-xl border-2 border-dashed p-6 transition-colors duration-standard ${
        active ? 'border-brand bg-brand-muted ring-4 ring-brand-muted' : 'border-line hover:border-line-hover'
      }`}
    >
      <span className="text-sm font-semibold text-ink">{label}</span>
      <Folder size={28} className={active ? 'text-brand' : 'text-ink-secondary'} />
      {path && (
        <span title={path} className="w-full truncate text-center font-mono text-xs text-ink">
          {path}
        </span>
      )}
      <span className="text-xs text-ink-secondary">{line}</span>
    </button>
  );
}

export interface FolderZonesProps {
  rawRef: RefObject<HTMLButtonElement | null>;
  jpegRef: RefObject<HTMLButtonElement | null>;
  onPick(zone: FolderZone): void;
}

export function FolderZones({ rawRef, jpegRef, onPick }: FolderZonesProps) {
  const { t } = useTranslation();
  const { rawDir, jpegDir, dropTarget, direction } = usePairingStore();
  return (
    <div className="flex flex-col gap-4">
      <div className="flex gap-6">
        <DropZone zone="raw" label={t('pairing.rawSource')} path={rawDir} active={dropTarget === 'raw'} zoneRef={rawRef} onPick={onPick} />
        <DropZone zone="jpeg" label={t('pairing.jpegDir')} path={jpegDir} active={dropTarget === 'jpeg'} zoneRef={jpegRef} onPick={onPick} />
      </div>
      <p className="text-xs text-ink-secondary">
        {direction === 'jpeg_to_raw' ? t('pairing.hint.jpgToRaw') : t('pairing.hint.rawToJpg')}
      </p>
    </div>
  );
}
