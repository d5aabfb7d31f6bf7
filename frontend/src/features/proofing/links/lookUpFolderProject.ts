// Looking up the project a folder was published as, and remembering the
// answer in the project link store.
import type { ProofingProjectRecord } from '../../../records/proofing';
import type { ProjectLinkState } from '../../../stores/projectLinks';
import { projectLink } from '../../../stores/projectLinks';
import type { ProofingBackend } from '../backend';

/** What a failed lookup leaves in the store: a null link (as if there were no project) or nothing. */
export type LookupFailure = 'link-null' | 'leave';

export interface LookupDependencies {
  api: Pick<ProofingBackend, 'findFolderProject'>;
  links: { getState(): Pick<ProjectLinkState, 'linkFolder'> };
}

/**
 * The folder's project, or null when it has none; either is recorded as the
 * folder's link. A failed lookup rejects, after recording a null link when
 * `onFailure` is "link-null".
 */
export async function lookUpFolderProject(
  deps: LookupDependencies,
  folderId: string,
  onFailure: LookupFailure,
): Promise<ProofingProjectRecord | null> {
  let project: ProofingProjectRecord | null;
  try {
    project = await deps.api.findFolderProject(folderId);
  } catch (error) {
    if (onFailure === 'link-null') deps.links.getState().linkFolder(folderId, null);
    throw error;
  }
  deps.links.getState().linkFolder(folderId, project ? projectLink(project) : null);
  return project;
}
