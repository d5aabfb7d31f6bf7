// The RAW/JPEG pairing workflow, filling the workspace. Empty until the
// pairing view provides it.
export function PairingView() {
  return <div data-testid="pairing-view" className="h-full" />;
}
