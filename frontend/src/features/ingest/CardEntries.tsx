// The dock's entries of the cards mounted now: a click opens the ingest
// dialog with that card as its source; the button beside it ejects it.
import { Eject, HardDrive } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { services } from '../../bridge';
import { useCardStore } from './cardStore';
import { cardText, ejectCard } from './cardWatch';
import { useIngestStore } from './ingestStore';
import type { Translate } from '../../i18n/translate';

export function CardEntries() {
  const { t } = useTranslation();
  const cards = useCardStore((state) => state.cards);
  const openIngest = useIngestStore((state) => state.openIngest);
  if (cards.length === 0) return null;
  const translate = t as unknown as Translate;
  return (
    <ul data-testid="card-entries" className="space-y-0.5 px-2 pb-2">
      {cards.map((card) => (
        <li key={card.path} className="flex items-center gap-1">
          <button
            type="button"
            data-testid="card-entry"
            className="flex min-w-0 flex-1 items-center gap-1.5 rounded px-2 py-1 text-left text-xs text-ink hover:bg-brand-muted"
            title={card.path}
            onClick={() => openIngest({ path: card.path, label: card.label })}
          >
            <HardDrive className="h-3.5 w-3.5 shrink-0 text-keep" aria-hidden />
            <span className="truncate">{cardText(translate, card)}</span>
          </button>
          <button
            type="button"
            className="shrink-0 rounded p-1 text-ink-muted hover:text-ink"
            aria-label={t('cards.eject')}
            title={t('cards.eject')}
            onClick={() => void ejectCard(services(), card.path, translate)}
          >
            <Eject className="h-3.5 w-3.5" aria-hidden />
          </button>
        </li>
      ))}
    </ul>
  );
}
