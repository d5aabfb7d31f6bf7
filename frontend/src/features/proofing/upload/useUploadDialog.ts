// The upload dialog's state and operations: what opening it asks the back
// end (the folder's project and how many of its photos are on the website
// and would be sent), the selection limit's clamping, uploading, making
// access codes and copying the client link.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { services } from '../../../bridge';
import type { ProofingProjectRecord } from '../../../records/proofing';
import { useProjectLinkStore, projectLink, type UploadFolder } from '../../../stores/projectLinks';
import { useTaskStore } from '../../../stores/tasks';
import { failureText } from '../api/errors';
import { serviceBaseUrl } from '../account';
import { proofingBackend } from '../backend';
import { proofingToasts } from '../proofingToasts';
import { PROJECT_NOT_FOUND } from '../links/regenerateAccessCode';
import { clientLink } from '../rules/links';
import { clampSelectionLimit } from '../rules/selectionLimit';
import { NO_PREVIEWS, uploadFolder } from './uploadFolder';

/** How long the copy button shows its check mark. */
export const COPIED_MARK_MS = 1500;

/** A limit typed into the field: clamped to the photos the client can pick from, or while there are none, at least 1. */
export function typedLimit(value: number, available: number): number {
  if (available > 0) return clampSelectionLimit(value, available);
  return Number.isFinite(value) && value >= 1 ? Math.floor(value) : 1;
}

export function useUploadDialog(open: boolean, folder: UploadFolder | null) {
  const { t } = useTranslation();
  const [name, setName] = useState('');
  const [limit, setLimitValue] = useState(1);
  const [pending, setPending] = useState(0);
  const [onWebsite, setOnWebsite] = useState(0);
  const [collecting, setCollecting] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [project, setProject] = useState<{ id: string; slug: string } | null>(null);
  // The project as the service last described it, with its gallery options.
  const [projectRecord, setProjectRecord] = useState<ProofingProjectRecord | null>(null);
  const [code, setCode] = useState('');
  const [baseUrl, setBaseUrl] = useState('');
  const [copied, setCopied] = useState(false);
  // Each opening is a session; answers meant for an earlier one are dropped.
  const session = useRef(0);
  // The photos the client can pick from once the pending ones are up.
  const available = onWebsite + pending;

  useEffect(() => {
    if (!open || !folder) return;
    const mine = ++session.current;
    const current = () => session.current === mine;
    setName(folder.displayName);
    setLimitValue(1);
    setPending(0);
    setOnWebsite(0);
    setCollecting(true);
    setProject(null);
    setProjectRecord(null);
    setCode('');
    setCopied(false);
    void (async () => {
      try {
        const base = await serviceBaseUrl();
        if (current()) setBaseUrl(base);
        const plan = await proofingBackend.uploadPlan(folder.id).catch((error: unknown) => {
          useProjectLinkStore.getState().linkFolder(folder.id, null);
          throw error;
        });
        const found = plan.project;
        useProjectLinkStore.getState().linkFolder(folder.id, found ? projectLink(found) : null);
        if (!current()) return;
        const reachable = plan.onWebsite + plan.pending;
        setPending(plan.pending);
        setOnWebsite(plan.onWebsite);
        // A new project lets the client pick from every photo; a published one keeps its limit.
        setLimitValue(clampSelectionLimit(found ? (found.selectionLimit ?? reachable) : reachable, reachable));
        if (found) {
          setProject({ id: found.id, slug: found.slug });
          setProjectRecord(found);
          setName(found.name || folder.displayName);
          setCode(found.activeAccessCode?.code ?? '');
        }
      } catch {
        // Nothing collected and no project: the dialog says so by its disabled buttons.
      } finally {
        if (current()) setCollecting(false);
      }
    })();
  }, [open, folder]);

  // More or fewer photos to pick from hold the limit within them.
  useEffect(() => {
    if (available > 0) setLimitValue((value) => clampSelectionLimit(value, available));
  }, [available]);

  const linkFolder = (projectId: string, slug: string, newCode: string) => {
    if (folder) useProjectLinkStore.getState().linkFolder(folder.id, { projectId, slug, code: newCode });
  };

  const startUpload = async () => {
    if (!folder || uploading) return;
    if (pending === 0) {
      proofingToasts.error(t('project.noPreviews'), {});
      return;
    }
    if (limit > available) {
      proofingToasts.error(t('project.selectionLimitExceeds', { max: available }), {});
      setLimitValue(clampSelectionLimit(limit, available));
      return;
    }
    const mine = session.current;
    setUploading(true);
    try {
      const result = await uploadFolder(
        { api: proofingBackend, tasks: useTaskStore },
        { folderId: folder.id, projectName: name.trim() || folder.displayName || folder.id, selectionLimit: limit, pending },
      );
      linkFolder(result.projectId, result.slug, result.code);
      if (session.current === mine) {
        setProject({ id: result.projectId, slug: result.slug });
        setCode(result.code);
        setOnWebsite((before) => before + result.uploaded + result.alreadyOnline);
        setPending((before) => Math.max(0, before - result.uploaded - result.alreadyOnline));
      }
      proofingToasts.success(t('project.uploadSuccess'), {});
    } catch (error) {
      const text = failureText(error);
      proofingToasts.error(text === NO_PREVIEWS ? t('project.noPreviews') : text || t('project.uploadFailed'), {});
    } finally {
      if (session.current === mine) setUploading(false);
    }
  };

  const makeCode = async (kind: 'generate' | 'regenerate') => {
    if (!project) {
      proofingToasts.error(t('project.needUploadFirst'), {});
      return;
    }
    setGenerating(true);
    try {
      const fresh = await proofingBackend.regenerateCode(folder?.id ?? '');
      const slug = fresh.slug || project.slug;
      setCode(fresh.code);
      setProject({ id: project.id, slug });
      linkFolder(project.id, slug, fresh.code);
      proofingToasts.success(t(kind === 'generate' ? 'project.accessCodeGenerated' : 'project.accessCodeReady'), {});
    } catch (error) {
      const text = failureText(error);
      proofingToasts.error(text === PROJECT_NOT_FOUND ? t('project.needUploadFirst') : text || t('project.uploadFailed'), {});
    } finally {
      setGenerating(false);
    }
  };

  const link = clientLink(baseUrl, project?.slug);
  const copyLink = async () => {
    try {
      await services().clipboard.writeText(link);
    } catch (error) {
      proofingToasts.error(t('toast.error.generic'), { description: failureText(error) });
      return;
    }
    proofingToasts.success(t('project.copied'), {});
    setCopied(true);
    setTimeout(() => setCopied(false), COPIED_MARK_MS);
  };

  return {
    name,
    setName,
    limit,
    setLimit: (value: number) => setLimitValue(typedLimit(value, available)),
    pending,
    /** Photos already on the website. */
    onWebsite,
    /** Photos the client can pick from once the pending ones are up. */
    available,
    collecting,
    uploading,
    generating,
    hasProject: project !== null,
    /** The published project as the service described it on opening; null for one published just now or none. */
    projectRecord,
    code,
    link,
    copied,
    startUpload: () => void startUpload(),
    generateCode: () => void makeCode('generate'),
    regenerateCode: () => void makeCode('regenerate'),
    copyLink: () => void copyLink(),
  };
}
