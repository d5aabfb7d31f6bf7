// What a culling view shows in place of photos: an icon and a line of text.
import type { ReactNode } from 'react';

export function Placeholder({ icon, children }: { icon: ReactNode; children: ReactNode }) {
  return (
    <div data-testid="viewer-placeholder" className="flex h-full flex-col items-center justify-center gap-3 text-ink-muted">
      {icon}
      <div className="text-sm">{children}</div>
    </div>
  );
}
