// "Regenerate access code" of the folder menu: a new code for the folder's
// project, told in a toast that replaces the loading one.
import { strings } from '../../../i18n/setup';
import type { ProjectLinkState } from '../../../stores/projectLinks';
import { failureText } from '../api/errors';
import type { ProofingBackend } from '../backend';
import type { ProofingToasts } from '../toasts';

export interface RegenerateDependencies {
  api: Pick<ProofingBackend, 'regenerateCode'>;
  links: { getState(): Pick<ProjectLinkState, 'linkFolder'> };
  toasts: Pick<ProofingToasts, 'loading' | 'success' | 'error'>;
}

/** The failure of a folder that was never uploaded. */
export const PROJECT_NOT_FOUND = 'PROJECT_NOT_FOUND';

/**
 * Gives the folder's project a new access code and links the folder with
 * it; resolves with the code, or null after an error toast. Never rejects.
 */
export async function regenerateAccessCode(deps: RegenerateDependencies, folderId: string): Promise<string | null> {
  const id = deps.toasts.loading(strings.t('folder.regenerateAccessCodeRunning'));
  try {
    const fresh = await deps.api.regenerateCode(folderId);
    deps.links.getState().linkFolder(folderId, { projectId: fresh.projectId, slug: fresh.slug, code: fresh.code });
    deps.toasts.success(strings.t('project.accessCodeReady'), { id, description: fresh.code });
    return fresh.code;
  } catch (error) {
    const text = failureText(error);
    const message = text === PROJECT_NOT_FOUND ? strings.t('project.needUploadFirst') : text || strings.t('project.uploadFailed');
    deps.toasts.error(message, { id });
    return null;
  }
}
