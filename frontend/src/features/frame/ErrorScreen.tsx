// The screen that replaces the interface after a rendering error. Its texts
// are fixed English: the string table may be what failed.
import { TriangleExclamationPoint } from 'lucide-react';

export interface ErrorScreenProps {
  onReload: () => void;
  onTryAgain: () => void;
}

export function ErrorScreen({ onReload, onTryAgain }: ErrorScreenProps) {
  return (
    <div
      role="alert"
      data-testid="error-screen"
      className="flex h-full w-full flex-col items-center justify-center gap-4 bg-app p-8 text-center text-ink"
    >
      <TriangleExclamationPoint className="h-12 w-12 text-maybe" aria-hidden />
      <h1 className="text-xl font-bold">Something went wrong</h1>
      <p className="max-w-md text-sm text-ink-secondary">
        The application encountered an unexpected error. Your data has been saved automatically.
      </p>
      <div className="flex gap-3">
        <button
          type="button"
          onClick={onReload}
          className="rounded-md bg-brand px-4 py-2 text-sm font-semibold text-brand-foreground hover:bg-brand-hover"
        >
          Reload Application
        </button>
        <button
          type="button"
          onClick={onTryAgain}
          className="rounded-md border border-line px-4 py-2 text-sm font-semibold text-ink hover:border-line-hover"
        >
          Try Again
        </button>
      </div>
    </div>
  );
}
