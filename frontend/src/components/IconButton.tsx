// A small square button holding one icon.
import { forwardRef, type ButtonHTMLAttributes } from 'react';

export interface IconButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  /** Drawn highlighted (a pinned pin, an open popover). */
  active?: boolean;
}

export const IconButton = forwardRef<HTMLButtonElement, IconButtonProps>(function IconButton(
  { active = false, className = '', ...props },
  ref,
) {
  return (
    <button
      ref={ref}
      type="button"
      className={`relative flex h-8 w-8 items-center justify-center rounded-md transition-colors duration-standard ease-standard ${
        active ? 'bg-brand-muted text-brand' : 'text-ink-secondary hover:bg-brand-muted hover:text-ink'
      } ${className}`}
      {...props}
    />
  );
});
