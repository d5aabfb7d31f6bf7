// The pairing view's title, subtitle and the two direction pills.
import { useTranslation } from 'react-i18next';
import { usePairingStore } from '../../stores/pairing';
import type { PairDirection } from './types';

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
      <div role="radiogroup" className="flex gap-1 rounded-full border border-line bg-panel p-1">
        {DIRECTIONS.map(({ value, label }) => (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={direction === value}
            onClick={() => setDirection(value)}
            className={`rounded-full px-3 py-1 text-xs font-medium transition-colors duration-standard ${
              direction === value ? 'bg-brand text-brand-foreground' : 'text-ink-secondary hover:text-ink'
            }`}
          >
            {t(label)}
          </button>
        ))}
      </div>
    </header>
  );
}
