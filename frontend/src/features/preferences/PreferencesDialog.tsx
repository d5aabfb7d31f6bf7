// The preferences dialog, shown while the UI store's `preferencesOpen` is
// true: a section list on the left, the selected section on the right.
import * as Dialog from '@radix-ui/react-dialog';
import { CornerClose } from '../../components/CornerClose';
import { useTranslation } from 'react-i18next';
import { useUiStore } from '../../stores/ui';
import { AppearanceSection } from './AppearanceSection';
import { CullingSection } from './CullingSection';
import { ProofingSection } from './ProofingSection';
import { SECTIONS, usePreferencesSection, type SectionId } from './sections';
import { ShortcutsSection } from './shortcuts/ShortcutsSection';
import { StorageSection } from './StorageSection';

const CONTENT: Record<SectionId, () => React.ReactElement> = {
  appearance: AppearanceSection,
  shortcuts: ShortcutsSection,
  culling: CullingSection,
  storage: StorageSection,
  proofing: ProofingSection,
};

export function PreferencesDialog() {
  const { t } = useTranslation();
  const open = useUiStore((state) => state.preferencesOpen);
  const setOpen = useUiStore((state) => state.setPreferencesOpen);
  const { section, select } = usePreferencesSection();
  const current = SECTIONS.find((entry) => entry.id === section) ?? SECTIONS[0]!;
  const Content = CONTENT[current.id];
  return (
    <Dialog.Root open={open} onOpenChange={setOpen}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <Dialog.Content
          data-testid="preferences-dialog"
          className="fixed left-1/2 top-1/2 z-50 flex h-[600px] max-h-[90vh] w-[90vw] max-w-[900px] -translate-x-1/2 -translate-y-1/2 overflow-hidden rounded-xl border border-line bg-panel font-sans text-ink shadow-2xl xl:max-w-[1000px]"
        >
          <Dialog.Title className="sr-only">{t('preferences.title')}</Dialog.Title>
          <Dialog.Description className="sr-only">{t('preferences.description')}</Dialog.Description>
          <nav className="hidden w-56 shrink-0 border-r border-line p-3 md:block">
            <ul className="space-y-1">
              {SECTIONS.map(({ id, label, icon: Icon }) => (
                <li key={id}>
                  <button
                    type="button"
                    aria-current={id === section ? 'page' : undefined}
                    onClick={() => select(id)}
                    className={`flex w-full items-center gap-2 rounded-md px-3 py-2 text-left text-sm ${
                      id === section ? 'bg-brand-muted font-medium text-ink' : 'text-ink-secondary hover:bg-brand-muted'
                    }`}
                  >
                    <Icon className="h-4 w-4" aria-hidden />
                    {t(label)}
                  </button>
                </li>
              ))}
            </ul>
          </nav>
          <div className="flex min-w-0 flex-1 flex-col">
            <header className="flex h-16 shrink-0 items-center gap-2 border-b border-line px-6 text-sm">
              <span className="hidden text-ink-muted md:inline">{t('preferences.title')}</span>
              <span className="hidden text-ink-muted md:inline" aria-hidden>
                ›
              </span>
              <span data-testid="preferences-breadcrumb" className="font-medium">
                {t(current.label)}
              </span>
            </header>
            <div className="min-h-0 flex-1 overflow-y-auto p-6">
              <Content />
            </div>
          </div>
          <CornerClose label="Close" />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
