// "Ingest from card…": the sources, the destination and backup with their
// templates, the two switches, the first five names and what the ingest
// will do; it starts only when everything fits.
import { FolderPlus, HardDriveDownload, Loader2, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { invoke, services } from '../../bridge';
import type { Translate } from '../../i18n/translate';
import { ProofingDialog } from '../proofing/ProofingDialog';
import { folderLabel, ingestOptions } from './ingestOptions';
import { useIngestStore, type IngestChoices } from './ingestStore';
import { PlanSummary } from './PlanSummary';
import { startIngest } from './runIngest';
import { usePlan } from './usePlan';

const field = 'w-full rounded-md border border-line bg-app px-2 py-1 text-sm';

function TextField({ label, choice, testId }: { label: string; choice: 'folderTemplate' | 'fileTemplate' | 'jobName' | 'backupFolderTemplate'; testId: string }) {
  const value = useIngestStore((state) => state.choices[choice]);
  const setChoice = useIngestStore((state) => state.setChoice);
  return (
    <label className="block space-y-1">
      <span className="text-xs text-ink-muted">{label}</span>
      <input data-testid={testId} className={field} value={value} onChange={(event) => setChoice(choice, event.target.value)} />
    </label>
  );
}

function FolderField({ label, choice, testId, optional }: { label: string; choice: 'destination' | 'backup'; testId: string; optional?: boolean }) {
  const { t } = useTranslation();
  const value = useIngestStore((state) => state.choices[choice]);
  const setChoice = useIngestStore((state) => state.setChoice);
  const pick = async () => {
    const chosen = await services().dialog.pickFolder(label).catch(() => null);
    if (chosen) setChoice(choice, chosen);
  };
  return (
    <div className="space-y-1">
      <span className="text-xs text-ink-muted">{label}</span>
      <div className="flex items-center gap-2">
        <span data-testid={testId} className={`min-w-0 flex-1 truncate text-sm ${value ? '' : 'text-ink-muted'}`}>
          {value || t(optional ? 'ingest.noBackup' : 'ingest.choose')}
        </span>
        {optional && value && (
          <button type="button" className="shrink-0 text-ink-muted hover:text-ink" aria-label={t('ingest.removeBackup')} onClick={() => setChoice(choice, '')}>
            <X className="h-4 w-4" aria-hidden />
          </button>
        )}
        <button type="button" className="shrink-0 rounded-md border border-line px-3 py-1 text-sm hover:border-line-hover" onClick={() => void pick()}>
          {t('ingest.change')}
        </button>
      </div>
    </div>
  );
}

function Switch({ label, choice }: { label: string; choice: 'skipIngested' | 'includeVideos' }) {
  const value = useIngestStore((state) => state.choices[choice]);
  const setChoice = useIngestStore((state) => state.setChoice);
  return (
    <label className="flex items-center gap-2 text-sm">
      <input type="checkbox" checked={value} onChange={(event) => setChoice(choice, event.target.checked as IngestChoices[typeof choice])} />
      {label}
    </label>
  );
}

function Sources() {
  const { t } = useTranslation();
  const sources = useIngestStore((state) => state.sources);
  const addSource = useIngestStore((state) => state.addSource);
  const removeSource = useIngestStore((state) => state.removeSource);
  const add = async () => {
    const chosen = await services().dialog.pickFolder(t('ingest.addSource')).catch(() => null);
    if (chosen) addSource({ path: chosen, label: folderLabel(chosen) });
  };
  return (
    <div className="space-y-1">
      <span className="text-xs text-ink-muted">{t('ingest.sources')}</span>
      <ul data-testid="ingest-sources" className="space-y-1">
        {sources.map((source) => (
          <li key={source.path} className="flex items-center gap-2 text-sm">
            <span className="font-medium">{source.label || folderLabel(source.path)}</span>
            <span className="min-w-0 flex-1 truncate text-xs text-ink-muted">{source.path}</span>
            <button type="button" className="text-ink-muted hover:text-ink" aria-label={t('ingest.removeSource')} onClick={() => removeSource(source.path)}>
              <X className="h-4 w-4" aria-hidden />
            </button>
          </li>
        ))}
      </ul>
      <button type="button" data-testid="ingest-add-source" className="flex items-center gap-1 text-sm text-brand hover:text-brand-hover" onClick={() => void add()}>
        <FolderPlus className="h-4 w-4" aria-hidden />
        {t('ingest.addSource')}
      </button>
    </div>
  );
}

export function IngestDialog() {
  const { t } = useTranslation();
  const open = useIngestStore((state) => state.open);
  const close = useIngestStore((state) => state.closeIngest);
  const sources = useIngestStore((state) => state.sources);
  const choices = useIngestStore((state) => state.choices);
  const options = open ? ingestOptions(sources, choices) : null;
  const { plan, error, planning } = usePlan(options);
  const ready = options !== null && plan !== null && plan.fits && plan.files > 0 && !planning;
  const start = () => {
    if (!options || !ready) return;
    close();
    void startIngest(options, invoke, t as unknown as Translate);
  };
  return (
    <ProofingDialog open={open} onClose={close} testId="ingest-dialog" title={t('ingest.title')}>
      <div className="max-h-[75vh] space-y-3 overflow-y-auto pr-1">
        <Sources />
        <FolderField label={t('ingest.destination')} choice="destination" testId="ingest-destination" />
        <div className="grid grid-cols-2 gap-2">
          <TextField label={t('ingest.folderTemplate')} choice="folderTemplate" testId="ingest-folder-template" />
          <TextField label={t('ingest.fileTemplate')} choice="fileTemplate" testId="ingest-file-template" />
        </div>
        <TextField label={t('ingest.jobName')} choice="jobName" testId="ingest-job-name" />
        <p className="text-xs text-ink-muted">{t('ingest.tokens')}</p>
        <FolderField label={t('ingest.backup')} choice="backup" testId="ingest-backup" optional />
        {choices.backup && <TextField label={t('ingest.backupFolderTemplate')} choice="backupFolderTemplate" testId="ingest-backup-template" />}
        <div className="flex gap-4">
          <Switch label={t('ingest.skipIngested')} choice="skipIngested" />
          <Switch label={t('ingest.includeVideos')} choice="includeVideos" />
        </div>
        <PlanSummary plan={plan} error={error} planning={planning} />
      </div>
      <div className="flex justify-end gap-2 text-sm">
        <button type="button" className="rounded-md border border-line px-4 py-1.5 hover:border-line-hover" onClick={close}>
          {t('ingest.cancel')}
        </button>
        <button
          type="button"
          data-testid="start-ingest"
          className="flex items-center gap-2 rounded-md bg-brand px-4 py-1.5 text-brand-foreground hover:bg-brand-hover disabled:opacity-50"
          disabled={!ready}
          onClick={start}
        >
          {planning ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <HardDriveDownload className="h-4 w-4" aria-hidden />}
          {t('ingest.start')}
        </button>
      </div>
    </ProofingDialog>
  );
}
