// The pairing view's title, subtitle and the two direction pills.
import { useTranslation } from 'react-i18next';
import type { PairDirection } from '../../records/workflows';
import { usePairingStore } from '../../stores/pairing';
import { Pills } from './Pills';

const DIRECTIONS: { value: PairDirection; label: string }[] = [
  { value: 'jpeg_to_raw', label: 'pairing.direction.jpgToRaw' },
  { value: 'raw_to_jpeg', label: 'pairing.direction.rawToJpg' },
];

export function PairingHeader() {
  const { t } = useTranslation();
  const direction = usePairingStore((state) => state.direction);
  const setDirection = usePairingStore((state) => state.setDirection);
  return (
    <header className="flex flex-wrap items-end justify-between gap-4">
      <div>
        <h1 className="text-xl font-semibold text-ink">{t('pairing.title')}</h1>
        <p className="mt-1 text-sm text-ink-secondary">{t('pairing.subtitle')}</p>
      </div>
      <Pills
        options={DIRECTIONS}
        value={direction}
        onChange={setDirection}
        className="gap-1 rounded-full border border-line bg-panel p-1"
        pillClassName="px-3 py-1 text-xs font-medium"
        looks={{ chosen: 'bg-brand text-brand-foreground', other: 'text-ink-secondary hover:text-ink' }}
      />
    </header>
  );
}
