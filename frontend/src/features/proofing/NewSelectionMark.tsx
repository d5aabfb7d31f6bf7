// The library list's mark on a folder whose last sync brought a new client
// selection, shown until the folder is opened.
import { useTranslation } from 'react-i18next';
import { useClientSelectionStore } from '../../stores/clientSelection';

/** "New selection" as a small pill while the folder carries the mark; nothing otherwise. */
export function NewSelectionMark({ folderId }: { folderId: string }) {
  const { t } = useTranslation();
  const marked = useClientSelectionStore((state) => state.newSelectionFolderIds.has(folderId));
  if (!marked) return null;
  return (
    <span data-testid="new-selection" className="w-fit rounded-full bg-brand px-1.5 text-[10px] font-medium text-brand-foreground">
      {t('proofing.newSelection')}
    </span>
  );
}
