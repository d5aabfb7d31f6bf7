// The dialogs of the online proofing workflow (upload, client-pick export),
// drawn above the layout. Empty until the proofing views provide them.
export function ProofingDialogs() {
  return null;
}
