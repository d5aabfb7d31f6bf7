// The upload dialog's state and operations: what opening it collects and
// looks up (the folder's previews, its project and the photos already on the
// website), the selection limit's clamping, uploading the new previews,
// making access codes and copying the client link.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, services } from '../../../bridge';
import { useCullingStore } from '../../../stores/culling';
import { useProjectLinkStore, type UploadFolder } from '../../../stores/projectLinks';
import { useTaskStore } from '../../../stores/tasks';
import { failureText } from '../api/errors';
import { connectProofing, proofingToasts } from '../connection';
import { lookUpLink } from '../links/lookUpLink';
import { collectUploadablePreviews, type UploadablePreview } from '../rules/collectPreviews';
import { clientLink } from '../rules/links';
import { newPreviews } from '../rules/newPreviews';
import { clampSelectionLimit } from '../rules/selectionLimit';
import { compressCataloguedPreview } from './shellCodec';
import { readCataloguedFile } from './shellFiles';
import { NO_PREVIEWS, uploadFolder } from './uploadFolder';

/** How long the copy button shows its check mark. */
export const COPIED_MARK_MS = 1500;

/** The folder's uploadable previews, from the catalogue with the culling store's loaded photos to fall back on. */
const collect = (folderId: string) => collectUploadablePreviews(folderId, invoke, () => useCullingStore.getState());

/** A limit typed into the field: clamped to the photos the client can pick from, or while there are none, at least 1. */
export function typedLimit(value: number, available: number): number {
  if (available > 0) return clampSelectionLimit(value, available);
  return Number.isFinite(value) && value >= 1 ? Math.floor(value) : 1;
}

const NOTHING: ReadonlySet<string> = new Set();

/** The names of the photos on the project's website; none when the service cannot list them. */
async function websiteNames(projectId: string): Promise<ReadonlySet<string>> {
  const { api } = await connectProofing();
  const photos = await api.listPhotos(projectId).catch(() => null);
  return new Set((photos ?? []).map((photo) => photo.fileName));
}

export function useUploadDialog(open: boolean, folder: UploadFolder | null) {
  const { t } = useTranslation();
  const [name, setName] = useState('');
  const [limit, setLimitValue] = useState(1);
  const [previews, setPreviews] = useState<UploadablePreview[]>([]);
  const [onWebsite, setOnWebsite] = useState<ReadonlySet<string>>(NOTHING);
  const [collecting, setCollecting] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [project, setProject] = useState<{ id: string; slug: string } | null>(null);
  const [code, setCode] = useState('');
  const [baseUrl, setBaseUrl] = useState('');
  const [copied, setCopied] = useState(false);
  // Each opening is a session; answers meant for an earlier one are dropped.
  const session = useRef(0);
  // The previews not on the website yet, and the photos the client can pick from once they are.
  const pending = useMemo(() => newPreviews(previews, onWebsite).length, [previews, onWebsite]);
  const available = onWebsite.size + pending;

  useEffect(() => {
    if (!open || !folder) return;
    const mine = ++session.current;
    const current = () => session.current === mine;
    setName(folder.displayName);
    setLimitValue(1);
    setPreviews([]);
    setOnWebsite(NOTHING);
    setCollecting(true);
    setProject(null);
    setCode('');
    setCopied(false);
    void (async () => {
      try {
        const connection = await connectProofing();
        if (current()) setBaseUrl(connection.baseUrl());
        const [collected, found] = await Promise.all([collect(folder.id), lookUpLink(folder.id, 'link-null').catch(() => null)]);
        const names = found ? await websiteNames(found.id) : NOTHING;
        if (!current()) return;
        const reachable = names.size + newPreviews(collected, names).length;
        setPreviews(collected);
        setOnWebsite(names);
        // A new project lets the client pick from every photo; a published one keeps its limit.
        setLimitValue(clampSelectionLimit(found ? (found.selectionLimit ?? reachable) : reachable, reachable));
        if (found) {
          setProject({ id: found.id, slug: found.slug });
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
        {
          folder: { id: folder.id, rootPath: folder.rootPath },
          projectName: name.trim() || folder.displayName || folder.id,
          selectionLimit: limit,
          onWebsite,
        },
      );
      linkFolder(result.projectId, result.slug, result.code);
      if (session.current === mine) {
        setProject({ id: result.projectId, slug: result.slug });
        setCode(result.code);
        setOnWebsite((before) => new Set([...before, ...result.uploadedNames]));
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
    setLimit: (value: number) => setLimitValue(typedLimit(value, available)),
    pending,
    /** Photos already on the website. */
    onWebsite: onWebsite.size,
    /** Photos the client can pick from once the pending ones are up. */
    available,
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
