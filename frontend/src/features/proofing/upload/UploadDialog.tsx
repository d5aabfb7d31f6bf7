// "Upload to project": the project's name and selection limit, the count of
// previews to upload, "Start upload", and the access code and client link
// with their buttons; for a published folder, its gallery's options.
import { Check, Copy, Info, Loader2, Lock, RefreshCw, UploadCloud } from 'lucide-react';
import { ProofingDialog } from '../ProofingDialog';
import { useTranslation } from 'react-i18next';
import { useProjectLinkStore } from '../../../stores/projectLinks';
import { GalleryOptions } from './GalleryOptions';
import { useUploadDialog } from './useUploadDialog';

const field = 'w-full rounded-md border border-line bg-app px-3 py-1.5 text-sm text-ink disabled:opacity-50';
const label = 'mb-1 block text-xs font-medium text-ink-secondary';
const wideButton =
  'flex w-full items-center justify-center gap-2 rounded-md px-3 py-2 text-sm font-medium disabled:cursor-not-allowed disabled:opacity-50';

export function UploadDialog() {
  const { t } = useTranslation();
  const open = useProjectLinkStore((state) => state.open);
  const folder = useProjectLinkStore((state) => state.folder);
  const dialog = useUploadDialog(open, folder);
  const nothingToUpload = dialog.pending === 0;
  return (
    <ProofingDialog open={open} onClose={() => useProjectLinkStore.getState().closeUpload()} testId="upload-dialog" title={t('project.uploadTitle')}>
      <div className="flex gap-4">
        <div className="min-w-0 flex-1 space-y-3">
          <label className="block">
            <span className={label}>{t('project.projectName')}</span>
            <input
              className={field}
              value={dialog.name}
              disabled={dialog.uploading}
              onChange={(event) => dialog.setName(event.target.value)}
            />
          </label>
          <label className="block">
            <span className={label}>{t('project.selectionLimit')}</span>
            <span className="flex items-center gap-2">
              <input
                type="number"
                data-testid="selection-limit"
                className={field}
                min={1}
                max={Math.max(1, dialog.available)}
                value={dialog.limit}
                disabled={dialog.uploading || dialog.collecting || nothingToUpload}
                onChange={(event) => dialog.setLimit(event.target.valueAsNumber)}
              />
              <span className="shrink-0 text-sm text-ink-secondary">{t('project.photosUnit')}</span>
            </span>
            <span className="mt-1 block text-xs text-ink-muted">
              {dialog.available === 0
                ? t('project.selectionLimitHint')
                : dialog.onWebsite > 0
                  ? t('project.selectionLimitHintWebsite', { max: dialog.available })
                  : t('project.selectionLimitHintWithMax', { max: dialog.available })}
            </span>
          </label>
        </div>
        <div className="flex w-36 shrink-0 flex-col items-center justify-center gap-1 rounded-lg border border-line bg-app p-3 text-center">
          <UploadCloud className="h-6 w-6 text-brand" aria-hidden />
          <span data-testid="pending-count" className="flex items-center gap-1 text-sm font-semibold">
            {dialog.collecting && <Loader2 className="h-3 w-3 animate-spin" aria-hidden />}
            {t('project.pendingCount', { count: dialog.pending })}
          </span>
          <span className="text-xs text-ink-muted">{t('project.keepPreviewJpeg')}</span>
          {dialog.onWebsite > 0 && (
            <span data-testid="website-count" className="text-xs font-medium text-keep">
              {t('project.onWebsiteCount', { count: dialog.onWebsite })}
            </span>
          )}
        </div>
      </div>
      <p className="flex gap-2 rounded-md border border-amber-500/40 bg-amber-500/10 p-2 text-xs text-amber-600 dark:text-amber-400">
        <Info className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
        {t('project.compressNotice')}
      </p>
      <button
        type="button"
        className={`${wideButton} bg-brand text-brand-foreground hover:bg-brand-hover`}
        data-testid="start-upload"
        disabled={dialog.uploading || dialog.collecting || nothingToUpload}
        onClick={dialog.startUpload}
      >
        {dialog.uploading && <Loader2 className="h-4 w-4 animate-spin" aria-hidden />}
        {dialog.hasProject ? t('project.uploadNewKeeps') : t('project.startUpload')}
      </button>
      <div className="space-y-3 rounded-lg border border-line p-4">
        <p className="text-xs text-ink-secondary">{t('project.afterUploadHint')}</p>
        <label className="block">
          <span className={label}>{t('project.accessCode')}</span>
          <span className="flex gap-2">
            <input
              readOnly
              data-testid="access-code"
              className={`${field} font-mono tracking-[0.3em]`}
              placeholder="——————"
              value={dialog.code}
            />
            <button
              type="button"
              className="shrink-0 rounded-md border border-line px-3 text-sm hover:border-line-hover disabled:opacity-50"
              disabled={dialog.generating || (!dialog.hasProject && !dialog.uploading)}
              onClick={dialog.generateCode}
            >
              {t('project.generateCode')}
            </button>
          </span>
        </label>
        <label className="block">
          <span className={label}>{t('project.clientLink')}</span>
          <span className="flex gap-2">
            <input readOnly data-testid="client-link" className={field} value={dialog.link} />
            <button
              type="button"
              data-testid="copy-link"
              title={t('project.copyLink')}
              className="flex shrink-0 items-center justify-center gap-1 rounded-md border border-line px-3 text-sm hover:border-line-hover disabled:opacity-50"
              disabled={!dialog.link}
              onClick={dialog.copyLink}
            >
              {dialog.copied ? <Check className="h-4 w-4 text-keep" aria-hidden /> : <Copy className="h-4 w-4" aria-hidden />}
              {t('project.copyLink')}
            </button>
          </span>
        </label>
        <button
          type="button"
          className={`${wideButton} border border-line hover:border-line-hover`}
          disabled={dialog.generating || !dialog.hasProject}
          onClick={dialog.regenerateCode}
        >
          <RefreshCw className="h-4 w-4" aria-hidden />
          {t('project.regenerateCodeShort')}
        </button>
        <p className="flex items-center gap-1 text-xs text-ink-muted">
          <Lock className="h-3 w-3" aria-hidden />
          {t('project.accessLockHint')}
        </p>
      </div>
      {dialog.hasProject && folder && <GalleryOptions folderId={folder.id} project={dialog.projectRecord} />}
    </ProofingDialog>
  );
}
