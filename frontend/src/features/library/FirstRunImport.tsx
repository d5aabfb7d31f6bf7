// What the empty viewer offers while no folder is open: "Import a folder to
// get started" as a button that imports one.
import { FolderOpen, FolderPlus } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { ImportButton } from './ImportButton';

export function FirstRunImport() {
  const { t } = useTranslation();
  return (
    <div data-testid="viewer-placeholder" className="flex h-full flex-col items-center justify-center gap-3 text-ink-muted">
      <FolderOpen size={40} aria-hidden />
      <ImportButton
        icon={FolderPlus}
        testId="first-run-import"
        className="flex items-center gap-2 rounded-md bg-brand px-4 py-2 text-sm text-brand-foreground hover:bg-brand-hover disabled:opacity-60"
      >
        {t('workspace.empty')}
      </ImportButton>
    </div>
  );
}
