// The window's layout: the top menu bar over a row of the library dock and
// the main column, and the overlays drawn above everything.
import { DetailView } from '../culling/DetailView';
import { QuickSelectView } from '../culling/QuickSelectView';
import { HelpView } from '../help/HelpView';
import { IngestDialog } from '../ingest/IngestDialog';
import { KeyboardSheet } from '../help/KeyboardSheet';
import { LibraryDock } from '../library/LibraryDock';
import { CameraClocksDialog } from '../order/CameraClocksDialog';
import { PairingView } from '../pairing/PairingView';
import { CommandPalette } from '../preferences/CommandPalette';
import { PreferencesDialog } from '../preferences/PreferencesDialog';
import { ProofingDialogs } from '../proofing/ProofingDialogs';
import { useUiStore } from '../../stores/ui';
import { TopMenuBar } from './TopMenuBar';
import { useBackgroundWork } from './useBackgroundWork';

export function MainLayout() {
  useBackgroundWork();
  const workflow = useUiStore((state) => state.activeWorkflow);
  const pinned = useUiStore((state) => state.topMenuPinned);
  return (
    <div data-testid="main-layout" className="relative flex h-full flex-col bg-app font-sans text-ink">
      <TopMenuBar />
      <div
        className="flex min-h-0 flex-1 transition-[padding] duration-standard ease-standard"
        style={{ paddingTop: pinned ? 'var(--topbar-height)' : 0 }}
      >
        {workflow === 'quick-select' && <LibraryDock />}
        <main data-workflow={workflow} className="flex min-w-0 flex-1 flex-col bg-workspace">
          {workflow === 'quick-select' && <QuickSelectView />}
          {workflow === 'pair-match' && <PairingView />}
          {workflow === 'help' && <HelpView />}
        </main>
      </div>
      <CommandPalette />
      <PreferencesDialog />
      <KeyboardSheet />
      <DetailView />
      <ProofingDialogs />
      <IngestDialog />
      <CameraClocksDialog />
    </div>
  );
}
