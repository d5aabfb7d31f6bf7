// Hooks of the pairing view: the live dependencies of its commands, the
// shell's drag-and-drop notifications while the view is shown, and the
// state kept while another workflow is shown.
import { useEffect, useMemo, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, services } from '../../bridge';
import { toast } from '../../components/toast';
import { usePairingStore } from '../../stores/pairing';
import type { ZoneRect } from './dropTarget';
import { handleFolderDrag } from './folderDrop';
import type { PairingDeps } from './workflow';

/** The bridge, the desktop services, the toasts and the string table for the pairing commands. */
export function usePairingDeps(): PairingDeps {
  const { t } = useTranslation();
  return useMemo(() => ({ invoke, services, toast, t: (key, values) => t(key, values ?? {}) }), [t]);
}

/**
 * Keeps the pairing state while the view goes away, so coming back to the
 * workflow finds the chosen folders and results as they were; only a drag
 * in progress is forgotten.
 */
export function useKeptPairingState(): void {
  useEffect(() => () => usePairingStore.getState().setDropTarget(null), []);
}

function rectOf(ref: RefObject<HTMLElement | null>): ZoneRect | null {
  const element = ref.current;
  if (!element) return null;
  const { left, top, right, bottom } = element.getBoundingClientRect();
  return { left, top, right, bottom };
}

/** Feeds the shell's drag-and-drop notifications to the folder zones drawn in `raw` and `jpeg`. */
export function useFolderDrop(
  deps: PairingDeps,
  raw: RefObject<HTMLElement | null>,
  jpeg: RefObject<HTMLElement | null>,
): void {
  useEffect(() => {
    let unlisten: (() => void) | undefined;
    try {
      unlisten = deps.services().dragDrop.listen((event) => {
        void handleFolderDrag(
          deps,
          { rects: () => ({ raw: rectOf(raw), jpeg: rectOf(jpeg) }), devicePixelRatio: () => window.devicePixelRatio },
          event,
        );
      });
    } catch (error) {
      console.warn('Folder drops are not available:', error);
    }
    return () => unlisten?.();
  }, [deps, raw, jpeg]);
}
