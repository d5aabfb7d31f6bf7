// The dialogs of the online proofing workflow (upload, client-pick export),
// drawn above the layout.
import { ExportClientPicksDialog } from './export/ExportClientPicksDialog';
import { UploadDialog } from './upload/UploadDialog';

export function ProofingDialogs() {
  return (
    <>
      <UploadDialog />
      <ExportClientPicksDialog />
    </>
  );
}
