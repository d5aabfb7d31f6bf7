// The close button in the top corner of the proofing dialogs.
import * as Dialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

/** Closes the dialog it sits in; named "Cancel" for screen readers. */
export function DialogCloseButton() {
  const { t } = useTranslation();
  return (
    <Dialog.Close
      aria-label={t('export.cancel')}
      className="absolute right-3 top-3 flex h-8 w-8 items-center justify-center rounded-md text-ink-secondary hover:bg-brand-muted"
    >
      <X className="h-4 w-4" aria-hidden />
    </Dialog.Close>
  );
}
