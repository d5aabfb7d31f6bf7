// "Regenerate access code" of the folder menu: a new code for the folder's
// project, told in a toast that replaces the loading one.
import { strings } from '../../../i18n/setup';
import { failureText } from '../api/errors';
import type { ProofingApi } from '../api/projects';
import type { ProofingToasts } from '../toasts';
import { lookUpFolderProject, type LookupDependencies } from './lookUpFolderProject';

export interface RegenerateDependencies extends LookupDependencies {
  api: Pick<ProofingApi, 'findFolderProject' | 'createAccessCode'>;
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
    const project = await lookUpFolderProject(deps, folderId, 'leave');
    if (!project) throw new Error(PROJECT_NOT_FOUND);
    const fresh = await deps.api.createAccessCode(project.id);
    deps.links.getState().linkFolder(folderId, { projectId: fresh.projectId || project.id, slug: fresh.slug, code: fresh.code });
    deps.toasts.success(strings.t('project.accessCodeReady'), { id, description: fresh.code });
    return fresh.code;
  } catch (error) {
    const text = failureText(error);
    const message = text === PROJECT_NOT_FOUND ? strings.t('project.needUploadFirst') : text || strings.t('project.uploadFailed');
    deps.toasts.error(message, { id });
    return null;
  }
}
