// The auto-hiding top menu bar and its 12px trigger strip. Both are window
// drag regions, except the switcher and the right-hand controls. On first
// start a hint tells where the hidden bar is, in a strip of the layout's own
// above the workspace.
import { useState, type MouseEvent } from 'react';
import { services } from '../../bridge';
import { useUiStore } from '../../stores/ui';
import { TaskCenter } from './TaskCenter';
import { TopBarHint } from './TopBarHint';
import { PinButton, PreferencesButton, ThemeButton, WindowButtons } from './TopBarButtons';
import { useTopBarVisibility } from './useTopBarVisibility';
import { WorkflowSwitcher } from './WorkflowSwitcher';

/** Starts moving the window when the left button goes down outside the bar's controls. */
function startWindowDrag(event: MouseEvent<HTMLElement>): void {
  if (event.button !== 0) return;
  if ((event.target as HTMLElement).closest('[data-no-drag], button, a, input')) return;
  services()
    .window.startDragging()
    .catch((error: unknown) => console.error('Cannot move the window:', error));
}

export function TopMenuBar() {
  const pinned = useUiStore((state) => state.topMenuPinned);
  const [taskCenterOpen, setTaskCenterOpen] = useState(false);
  const { visible, enter, leave } = useTopBarVisibility(pinned || taskCenterOpen);
  return (
    <>
      <div
        data-testid="top-trigger"
        className="fixed inset-x-0 top-0 z-40 h-top-trigger"
        onPointerEnter={enter}
        onPointerLeave={leave}
        onMouseDown={startWindowDrag}
      />
      <header
        data-testid="top-menu-bar"
        data-visible={visible}
        className={`fixed inset-x-0 top-0 z-50 flex h-topbar items-center justify-between border-b border-line bg-panel px-4 shadow-lg transition-transform duration-300 ease-standard ${
          visible ? 'translate-y-0' : '-translate-y-full'
        }`}
        onPointerEnter={enter}
        onPointerLeave={leave}
        onMouseDown={startWindowDrag}
      >
        <div className="flex items-center gap-2">
          <img src="/logo.png" alt="" className="h-6 w-6" draggable={false} />
          <span className="text-xs font-extrabold tracking-[0.3em]">LOUPEWISE</span>
        </div>
        <div className="absolute left-1/2 -translate-x-1/2">
          <WorkflowSwitcher />
        </div>
        <div data-no-drag className="flex items-center gap-1">
          <ThemeButton />
          <PinButton />
          <TaskCenter open={taskCenterOpen} onOpenChange={setTaskCenterOpen} />
          <PreferencesButton />
          <WindowButtons />
        </div>
      </header>
      <TopBarHint barShown={visible} />
    </>
  );
}
