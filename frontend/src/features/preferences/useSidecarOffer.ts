// When XMP sidecars are switched on: the offer to write the ratings already
// given in the open folder, which the switch alone would leave without
// sidecars until each photo is rated again.
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { FOLDERS_KEY } from '../../queries/culling';
import type { LibraryFolder } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { writeFolderSidecars } from '../library/writeFolderSidecars';

/**
 * `offer` is the open folder once `switched(true)` was called while it
 * holds rated photos, null otherwise; `accept` writes that folder's
 * sidecars (as "Write XMP sidecars for this folder" does) and `dismiss`
 * drops the offer, as switching sidecars off does.
 */
export function useSidecarOffer() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const activeFolderId = useCullingStore((state) => state.activeFolderId);
  const [offer, setOffer] = useState<LibraryFolder | null>(null);
  return {
    offer,
    switched(enabled: boolean) {
      // The folder list the dock already loaded; nothing is fetched for it.
      const folders = client.getQueryData<LibraryFolder[]>(FOLDERS_KEY);
      const folder = folders?.find(({ id }) => id === activeFolderId);
      setOffer(enabled && folder && folder.processedCount > 0 ? folder : null);
    },
    accept() {
      if (offer) void writeFolderSidecars(offer.id, t);
      setOffer(null);
    },
    dismiss: () => setOffer(null),
  };
}
