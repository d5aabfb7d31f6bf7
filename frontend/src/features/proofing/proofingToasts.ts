// The proofing work's toasts over the app's toaster.
import { toast } from '../../components/toast';
import type { ProofingToasts } from './toasts';

/** The proofing work's toasts over the app's toaster. */
export const proofingToasts: ProofingToasts = {
  loading: (text) => toast.loading(text),
  success: (text, options) => toast.success(text, options),
  info: (text, options) => toast.info(text, options),
  error: (text, options) => toast.error(text, options),
};
