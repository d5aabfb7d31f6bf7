// On first start, a note at the window's top edge that the top bar is
// hidden there. It is a strip of its own above the workspace, which moves
// down for it, so it covers neither the photo nor the workspace bar. It goes
// for good once the bar has been shown or pinned, or "Got it" is pressed.
import { ChevronsUp } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

/** The local-storage key set once the hint has served. */
export const TOP_BAR_HINT_KEY = 'top-bar-hint-seen';

function seen(): boolean {
  try {
    return localStorage.getItem(TOP_BAR_HINT_KEY) === '1';
  } catch {
    return true;
  }
}

/** `barShown`: the top bar is on screen now (hovered or pinned). */
export function TopBarHint({ barShown }: { barShown: boolean }) {
  const { t } = useTranslation();
  const [hidden, setHidden] = useState(seen);
  const dismiss = () => {
    setHidden(true);
    try {
      localStorage.setItem(TOP_BAR_HINT_KEY, '1');
    } catch {
      // Without storage the hint simply comes back next start.
    }
  };
  useEffect(() => {
    if (barShown && !hidden) dismiss();
  }, [barShown, hidden]);
  if (hidden) return null;
  return (
    <div
      data-testid="top-bar-hint"
      role="status"
      className="flex shrink-0 items-center justify-center gap-3 border-b border-line bg-panel px-4 pb-1.5 pt-top-trigger text-xs text-ink-secondary"
    >
      <ChevronsUp className="h-4 w-4 shrink-0 text-brand" aria-hidden />
      <span>{t('layout.topBarHint')}</span>
      <button
        type="button"
        onClick={dismiss}
        className="shrink-0 rounded px-2 py-0.5 font-medium text-brand hover:bg-brand-muted"
      >
        {t('layout.topBarHintDismiss')}
      </button>
    </div>
  );
}
