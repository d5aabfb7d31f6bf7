// The background logic the main layout runs while it is shown: the keyboard
// controller, the culling coordinator, the event listeners and the workspace
// restore and autosave, the sort and camera clock actions are started here, and stopped when the layout goes away;
// so are the folders the app is asked to open from outside.
import { useCullingWork } from '../culling/useCullingWork';
import { useIngestWork } from '../ingest/useIngestWork';
import { useLaunchFolders } from '../library/useLaunchFolders';
import { useOrderWork } from '../order/useOrderWork';
import { useProofingWork } from '../proofing/useProofingWork';

export function useBackgroundWork(): void {
  useCullingWork();
  useProofingWork();
  useIngestWork();
  useLaunchFolders();
  useOrderWork();
}
