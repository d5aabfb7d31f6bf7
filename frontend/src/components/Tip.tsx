// A tooltip around one control. The control also gets the text as its
// accessible name unless it has one.
import * as Tooltip from '@radix-ui/react-tooltip';
import { cloneElement, isValidElement, type ReactElement, type ReactNode } from 'react';

export const TipProvider = ({ children }: { children: ReactNode }) => (
  <Tooltip.Provider delayDuration={400}>{children}</Tooltip.Provider>
);

export interface TipProps {
  label: string;
  side?: 'top' | 'bottom' | 'left' | 'right';
  children: ReactElement<{ 'aria-label'?: string }>;
}

/** Shows `label` beside `children` on hover and focus. */
export function Tip({ label, side = 'bottom', children }: TipProps) {
  const trigger =
    isValidElement(children) && children.props['aria-label'] === undefined
      ? cloneElement(children, { 'aria-label': label })
      : children;
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>{trigger}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side={side}
          sideOffset={6}
          className="z-[100] rounded-md border border-line bg-panel px-2 py-1 text-xs text-ink shadow-lg"
        >
          {label}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
