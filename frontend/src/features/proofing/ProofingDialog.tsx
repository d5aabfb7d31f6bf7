// The frame of the proofing dialogs: the dimmed window behind, a centred
// panel with its title and the close button in its top corner.
import * as Dialog from '@radix-ui/react-dialog';
import { CornerClose } from '../../components/CornerClose';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

export interface ProofingDialogProps {
  open: boolean;
  /** Called when the user closes the dialog (Escape, the corner button, a click outside). */
  onClose(): void;
  testId: string;
  title: string;
  children: ReactNode;
}

/** A modal dialog showing `children` under `title`; the close button is named "Cancel" for screen readers. */
export function ProofingDialog({ open, onClose, testId, title, children }: ProofingDialogProps) {
  const { t } = useTranslation();
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <Dialog.Content
          data-testid={testId}
          aria-describedby={undefined}
          className="fixed left-1/2 top-1/2 z-50 max-h-[90vh] w-[90vw] max-w-xl overflow-y-auto -translate-x-1/2 -translate-y-1/2 space-y-4 rounded-xl border border-line bg-panel p-6 font-sans text-ink shadow-2xl"
        >
          <Dialog.Title className="text-base font-semibold">{title}</Dialog.Title>
          {children}
          <CornerClose label={t('export.cancel')} />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
