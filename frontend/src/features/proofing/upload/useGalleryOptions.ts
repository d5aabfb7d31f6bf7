// The gallery options of a published folder: when its gallery closes and
// whether clients may download their picks, each change saved at once.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ProofingProjectRecord } from '../../../records/proofing';
import { failureText } from '../api/errors';
import type { ProofingBackend } from '../backend';
import { proofingBackend } from '../backend';
import { proofingToasts } from '../proofingToasts';
import type { ProofingToasts } from '../toasts';

export interface GalleryOptions {
  expiresAt: number | null;
  clientDownload: boolean;
}

/** The options as `project` holds them: open for good and no download when it says nothing. */
export function optionsOf(project: Pick<ProofingProjectRecord, 'expiresAt' | 'clientDownload'> | null): GalleryOptions {
  return { expiresAt: project?.expiresAt ?? null, clientDownload: project?.clientDownload === true };
}

/**
 * Saves `next` for the folder's gallery; resolves the options the service
 * answers with, or, after an error toast, null.
 */
export async function saveGalleryOptions(
  api: Pick<ProofingBackend, 'galleryOptions'>,
  toasts: Pick<ProofingToasts, 'error'>,
  folderId: string,
  next: GalleryOptions,
  failedText: string,
): Promise<GalleryOptions | null> {
  try {
    return optionsOf(await api.galleryOptions(folderId, next.expiresAt, next.clientDownload));
  } catch (error) {
    toasts.error(failureText(error) || failedText, {});
    return null;
  }
}

/** The folder's options, starting from `project`'s, and `save` for a change (ignored while one is saved). */
export function useGalleryOptions(folderId: string | null, project: ProofingProjectRecord | null) {
  const { t } = useTranslation();
  const [options, setOptions] = useState<GalleryOptions>(() => optionsOf(project));
  const [saving, setSaving] = useState(false);
  useEffect(() => setOptions(optionsOf(project)), [project]);

  const save = async (change: Partial<GalleryOptions>) => {
    if (!folderId || saving) return;
    setSaving(true);
    const saved = await saveGalleryOptions(proofingBackend, proofingToasts, folderId, { ...options, ...change }, t('project.galleryOptionsFailed'));
    if (saved) setOptions(saved);
    setSaving(false);
  };
  return { options, saving, save: (change: Partial<GalleryOptions>) => void save(change) };
}
