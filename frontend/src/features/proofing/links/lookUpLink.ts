// A folder's link lookup through the back end and the app's project link store.
import type { ProofingProjectRecord } from '../../../records/proofing';
import { useProjectLinkStore } from '../../../stores/projectLinks';
import { proofingBackend } from '../backend';
import { lookUpFolderProject, type LookupFailure } from './lookUpFolderProject';

/** Looks up the folder's project and records the outcome (see lookUpFolderProject); rejects when the lookup fails. */
export function lookUpLink(folderId: string, onFailure: LookupFailure): Promise<ProofingProjectRecord | null> {
  return lookUpFolderProject({ api: proofingBackend, links: useProjectLinkStore }, folderId, onFailure);
}
