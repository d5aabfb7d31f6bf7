// A folder's link lookup over the page's proofing connection and the app's
// project link store.
import { useProjectLinkStore } from '../../../stores/projectLinks';
import type { ProofingProject } from '../api/projects';
import { connectProofing } from '../connection';
import { lookUpFolderProject, type LookupFailure } from './lookUpFolderProject';

/** Looks up the folder's project and records the outcome (see lookUpFolderProject); rejects when the lookup fails. */
export async function lookUpLink(folderId: string, onFailure: LookupFailure): Promise<ProofingProject | null> {
  const { api } = await connectProofing();
  return lookUpFolderProject({ api, links: useProjectLinkStore }, folderId, onFailure);
}
