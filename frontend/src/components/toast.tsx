// Toasts: success, error, info and warning, and loading toasts that the
// outcome later replaces in place by reusing their id. Drawn in the
// bottom-right corner in the look of the theme in force.
import { Toaster, toast } from 'sonner';
import type { Look } from '../stores/theme';

export { toast };

/** The toast area; `look` is the light or dark look in force. */
export function AppToaster({ look }: { look: Look }) {
  return <Toaster position="bottom-right" theme={look} richColors closeButton={false} />;
}
