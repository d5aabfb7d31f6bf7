// The command palette, shown while the UI store's `commandPaletteOpen` is
// true; its entries run actions of the registry in src/actions. Empty until
// the palette is built.
export function CommandPalette() {
  return null;
}
