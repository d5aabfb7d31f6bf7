// The toasts the proofing work shows: sonner's `toast` in the app, a
// recorder in tests. An outcome replaces its loading toast by reusing its id.

export type ToastId = string | number;

export interface ToastOptions {
  /** The loading toast this one replaces; a new toast without it. */
  id?: ToastId;
  description?: string;
}

export interface ProofingToasts {
  loading(text: string): ToastId;
  success(text: string, options: ToastOptions): unknown;
  info(text: string, options: ToastOptions): unknown;
  error(text: string, options: ToastOptions): unknown;
}
