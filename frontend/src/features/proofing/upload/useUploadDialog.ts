// The upload dialog's state and operations: what opening it collects and
// looks up, the selection limit's clamping, uploading, making access codes
// and copying the client link.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, services } from '../../../bridge';
import { useCullingStore } from '../../../stores/culling';
import { useProjectLinkStore, type UploadFolder } from '../../../stores/projectLinks';
import { useTaskStore } from '../../../stores/tasks';
import { failureText } from '../api/errors';
import { connectProofing, proofingToasts } from '../connection';
import { lookUpLink } from '../links/lookUpLink';
import { collectUploadablePreviews } from '../rules/collectPreviews';
import { clientLink } from '../rules/links';
import { clampSelectionLimit } from '../rules/selectionLimit';
import { compressCataloguedPreview } from './shellCodec';
import { readCataloguedFile } from './shellFiles';
import { NO_PREVIEWS, uploadFolder } from './uploadFolder';

/** How long the copy button shows its check mark. */
export const COPIED_MARK_MS = 1500;

/** The folder's uploadable previews, from the catalogue with the culling store's loaded photos to fall back on. */
const collect = (folderId: string) => collectUploadablePreviews(folderId, invoke, () => useCullingStore.getState());

/** A limit typed into the field: clamped to the pending count, or while there is none, at least 1. */
export function typedLimit(value: number, pending: number): number {
  if (pending > 0) return clampSelectionLimit(value, pending);
  return Number.isFinite(value) && value >= 1 ? Math.floor(value) : 1;
}

export function useUploadDialog(open: boolean, folder: UploadFolder | null) {
  const { t } = useTranslation();
  const [name, setName] = useState('');
  const [limit, setLimitValue] = useState(1);
  const [pending, setPending] = useState(0);
  const [collecting, setCollecting] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [project, setProject] = useState<{ id: string; slug: string } | null>(null);
  const [code, setCode] = useState('');
  const [baseUrl, setBaseUrl] = useState('');
  const [copied, setCopied] = useState(false);
  // Each opening is a session; answers meant for an earlier one are dropped.
  const session = useRef(0);

  useEffect(() => {
    if (!open || !folder) return;
    const mine = ++session.current;
    const current = () => session.current === mine;
    setName(folder.displayName);
    setLimitValue(1);
    setPending(0);
    setCollecting(true);
    setProject(null);
    setCode('');
    setCopied(false);
    void (async () => {
      try {
        const connection = await connectProofing();
        if (current()) setBaseUrl(connection.baseUrl());
        const [previews, found] = await Promise.all([collect(folder.id), lookUpLink(folder.id, 'link-null').catch(() => null)]);
        if (!current()) return;
        setPending(previews.length);
        if (found) {
          setProject({ id: found.id, slug: found.slug });
          setName(found.name || folder.displayName);
          setLimitValue(clampSelectionLimit(found.selectionLimit ?? 1, previews.length));
          setCode(found.activeAccessCode?.code ?? '');
        }
      } catch {
        // Nothing collected and no project: the dialog says so by its disabled buttons.
      } finally {
        if (current()) setCollecting(false);
      }
    })();
  }, [open, folder]);

  // More or fewer previews hold the limit within them.
  useEffect(() => {
    if (pending > 0) setLimitValue((value) => clampSelectionLimit(value, pending));
  }, [pending]);

  const linkFolder = (projectId: string, slug: string, newCode: string) => {
    if (folder) useProjectLinkStore.getState().linkFolder(folder.id, { projectId, slug, code: newCode });
  };

  const startUpload = async () => {
    if (!folder || uploading) return;
    if (pending === 0) {
      proofingToasts.error(t('project.noPreviews'), {});
      return;
    }
    if (limit > pending) {
      proofingToasts.error(t('project.selectionLimitExceeds', { max: pending }), {});
      setLimitValue(clampSelectionLimit(limit, pending));
      return;
    }
    const mine = session.current;
    setUploading(true);
    try {
      const { api } = await connectProofing();
      const result = await uploadFolder(
        {
          api,
          links: useProjectLinkStore,
          tasks: useTaskStore,
          collect,
          readFile: readCataloguedFile,
          compress: (bytes, preview) => compressCataloguedPreview(preview.asset.id, bytes),
        },
        { folder: { id: folder.id, rootPath: folder.rootPath }, projectName: name.trim() || folder.displayName || folder.id, selectionLimit: limit },
      );
      linkFolder(result.projectId, result.slug, result.code);
      if (session.current === mine) {
        setProject({ id: result.projectId, slug: result.slug });
        setCode(result.code);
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
      const { api } = await connectProofing();
      const fresh = await api.createAccessCode(project.id);
      const slug = fresh.slug || project.slug;
      setCode(fresh.code);
      setProject({ id: project.id, slug });
      linkFolder(project.id, slug, fresh.code);
      proofingToasts.success(t(kind === 'generate' ? 'project.accessCodeGenerated' : 'project.accessCodeReady'), {});
    } catch (error) {
      proofingToasts.error(failureText(error) || t('project.uploadFailed'), {});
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
    setLimit: (value: number) => setLimitValue(typedLimit(value, pending)),
    pending,
    collecting,
    uploading,
    generating,
    hasProject: project !== null,
    code,
    link,
    copied,
    startUpload: () => void startUpload(),
    generateCode: () => void makeCode('generate'),
    regenerateCode: () => void makeCode('regenerate'),
    copyLink: () => void copyLink(),
  };
}
