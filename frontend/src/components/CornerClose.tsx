// The close button in the top-right corner of a dialog.
import * as Dialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';

/** Closes the dialog it is drawn in; `label` names it for screen readers. */
export function CornerClose({ label }: { label: string }) {
  return (
    <Dialog.Close
      aria-label={label}
      className="absolute right-3 top-3 flex h-8 w-8 items-center justify-center rounded-md text-ink-secondary hover:bg-brand-muted"
    >
      <X className="h-4 w-4" aria-hidden />
    </Dialog.Close>
  );
}
