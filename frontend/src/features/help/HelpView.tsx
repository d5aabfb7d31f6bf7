// The help workflow: a navigation column with "Contact Us" and "Keyboard
// Shortcuts" (which opens the keyboard sheet), and the contact cards, whose
// links open with the system's handler.
import { Keyboard, LayoutGrid, Layers, List, Mail } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { services } from '../../bridge';
import { useUiStore } from '../../stores/ui';
import { ContactDeck, type DeckLayout } from './ContactDeck';
import { CONTACT_CARDS, type ContactCard } from './contacts';

const LAYOUTS: { layout: DeckLayout; name: string; Icon: typeof List }[] = [
  { layout: 'list', name: 'List', Icon: List },
  { layout: 'grid', name: 'Grid', Icon: LayoutGrid },
  { layout: 'stack', name: 'Stack', Icon: Layers },
];

function openCard(card: ContactCard): void {
  services()
    .opener.openUrl(card.url)
    .catch((error: unknown) => console.error(`Cannot open ${card.url}:`, error));
}

export function HelpView() {
  const { t } = useTranslation();
  const [layout, setLayout] = useState<DeckLayout>('list');
  return (
    <div data-testid="help-view" className="flex h-full min-h-0">
      <aside className="w-[220px] shrink-0 border-r border-line bg-panel p-4">
        <h2 className="mb-3 text-sm font-bold">{t('help.title')}</h2>
        <nav>
          <button
            type="button"
            aria-current="page"
            className="flex w-full items-center gap-2 rounded-md bg-brand-muted px-3 py-2 text-xs font-semibold text-brand"
          >
            <Mail className="h-4 w-4" aria-hidden />
            {t('help.nav.contact')}
          </button>
          <button
            type="button"
            data-testid="help-shortcuts"
            onClick={() => useUiStore.getState().setShortcutSheetOpen(true)}
            className="mt-1 flex w-full items-center gap-2 rounded-md px-3 py-2 text-xs font-semibold text-ink-secondary hover:bg-brand-muted"
          >
            <Keyboard className="h-4 w-4" aria-hidden />
            {t('help.shortcuts')}
          </button>
        </nav>
      </aside>
      <section className="loupe-scrollbar min-w-0 flex-1 p-8">
        <h1 className="text-2xl font-extrabold">{t('help.contact.title')}</h1>
        <p className="mt-1 text-sm text-ink-secondary">{t('help.contact.body')}</p>
        <div className="mt-6 flex gap-1" role="group">
          {LAYOUTS.map(({ layout: value, name, Icon }) => (
            <button
              key={value}
              type="button"
              aria-label={name}
              aria-pressed={layout === value}
              onClick={() => setLayout(value)}
              className={`flex h-8 w-8 items-center justify-center rounded-md ${
                layout === value ? 'bg-brand text-brand-foreground' : 'text-ink-secondary hover:bg-brand-muted'
              }`}
            >
              <Icon className="h-4 w-4" aria-hidden />
            </button>
          ))}
        </div>
        <div className="mt-4 max-w-2xl">
          <ContactDeck cards={CONTACT_CARDS} layout={layout} onOpen={openCard} />
        </div>
      </section>
    </div>
  );
}
