// The upload dialog's options of a published gallery: the day it closes
// (or since when it is closed, with "Reopen") and the clients' download.
import { useTranslation } from 'react-i18next';
import type { ProofingProjectRecord } from '../../../records/proofing';
import { dayOf, endOfDay, isClosed } from '../rules/galleryExpiry';
import { useGalleryOptions } from './useGalleryOptions';

const label = 'mb-1 block text-xs font-medium text-ink-secondary';

/** The options of the folder's gallery, saved as they change; `project` gives their starting values. */
export function GalleryOptions({ folderId, project }: { folderId: string; project: ProofingProjectRecord | null }) {
  const { t, i18n } = useTranslation();
  const { options, saving, save } = useGalleryOptions(folderId, project);
  const closed = isClosed(options.expiresAt, Date.now());
  const closingDay = options.expiresAt === null ? '' : new Date(options.expiresAt).toLocaleDateString(i18n.language);
  return (
    <fieldset data-testid="gallery-options" className="space-y-3 rounded-lg border border-line p-4" disabled={saving}>
      <legend className="px-1 text-xs font-semibold text-ink">{t('project.galleryOptions')}</legend>
      <label className="block">
        <span className={label}>{t('project.closeOn')}</span>
        <span className="flex items-center gap-2">
          <input
            type="date"
            data-testid="gallery-close-on"
            className="rounded-md border border-line bg-app px-3 py-1.5 text-sm text-ink disabled:opacity-50"
            value={dayOf(options.expiresAt)}
            onChange={(event) => save({ expiresAt: endOfDay(event.target.value) })}
          />
          {closed && (
            <>
              <span data-testid="gallery-closed" className="text-xs font-medium text-reject">
                {t('project.closedSince', { date: closingDay })}
              </span>
              <button
                type="button"
                data-testid="gallery-reopen"
                className="rounded-md border border-line px-3 py-1 text-sm hover:border-line-hover disabled:opacity-50"
                onClick={() => save({ expiresAt: null })}
              >
                {t('project.reopen')}
              </button>
            </>
          )}
        </span>
        <span className="mt-1 block text-xs text-ink-muted">{t('project.closeOnHint')}</span>
      </label>
      <label className="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          data-testid="gallery-client-download"
          checked={options.clientDownload}
          onChange={(event) => save({ clientDownload: event.target.checked })}
        />
        {t('project.clientDownload')}
      </label>
    </fieldset>
  );
}
