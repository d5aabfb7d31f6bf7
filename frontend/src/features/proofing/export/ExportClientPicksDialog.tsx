// "Export client selection originals": the local originals matched to the
// client's picks, ticked when found, copied to a chosen folder.
import { Download, Loader2 } from 'lucide-react';
import { ProofingDialog } from '../ProofingDialog';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, services } from '../../../bridge';
import { useClientSelectionStore } from '../../../stores/clientSelection';
import { useTaskStore } from '../../../stores/tasks';
import { proofingToasts } from '../proofingToasts';
import { sizeText } from '../rules/sizeText';
import { exportable, exportClientPicks, matchClientPicks, type SelectionMatchRow } from './exportClientPicks';
import { useExportDialogStore } from './exportDialogStore';

export function ExportClientPicksDialog() {
  const { t } = useTranslation();
  const open = useExportDialogStore((state) => state.open);
  const target = useExportDialogStore((state) => state.target);
  const close = useExportDialogStore((state) => state.closeExport);
  const [destination, setDestination] = useState<string | null>(null);
  const [matching, setMatching] = useState(false);
  const [rows, setRows] = useState<SelectionMatchRow[]>([]);
  const [ticked, setTicked] = useState<ReadonlySet<number>>(new Set());
  const [exporting, setExporting] = useState(false);

  useEffect(() => {
    if (!open || !target) return;
    let current = true;
    setDestination(null);
    setRows([]);
    setTicked(new Set());
    setMatching(true);
    const photos = useClientSelectionStore.getState().byFolderId[target.folderId]?.photos ?? [];
    void matchClientPicks(
      invoke,
      target.folderId,
      photos.map((photo) => photo.fileName),
    ).then((matched) => {
      if (!current) return;
      setRows(matched.rows);
      setTicked(matched.ticked);
      setMatching(false);
    });
    return () => {
      current = false;
    };
  }, [open, target]);

  const found = rows.filter(exportable).length;
  const toggle = (index: number) =>
    setTicked((before) => {
      const next = new Set(before);
      if (next.has(index)) next.delete(index);
      else next.add(index);
      return next;
    });
  const pickDestination = async () => {
    const chosen = await services()
      .dialog.pickFolder(t('export.pickDestination'))
      .catch(() => null);
    if (chosen) setDestination(chosen);
  };
  const start = async () => {
    if (!destination) return;
    setExporting(true);
    const selection = target ? (useClientSelectionStore.getState().byFolderId[target.folderId] ?? null) : null;
    const done = await exportClientPicks({ run: invoke, tasks: useTaskStore, toasts: proofingToasts }, rows, ticked, destination, selection);
    setExporting(false);
    if (done) close();
  };

  return (
    <ProofingDialog open={open} onClose={close} testId="export-client-picks-dialog" title={t('export.dialogTitle')}>
      <div className="space-y-4 text-sm">
        <dl className="space-y-2">
          <div>
            <dt className="text-xs text-ink-muted">{t('export.sourceFolder')}</dt>
            <dd className="truncate">{target?.folderPath || target?.folderName}</dd>
          </div>
          <div>
            <dt className="text-xs text-ink-muted">{t('export.destination')}</dt>
            <dd className="flex items-center gap-2">
              <span data-testid="export-destination" className={`min-w-0 flex-1 truncate ${destination ? '' : 'text-ink-muted'}`}>
                {destination ?? t('export.destinationPlaceholder')}
              </span>
              <button
                type="button"
                className="shrink-0 rounded-md border border-line px-3 py-1 hover:border-line-hover"
                onClick={() => void pickDestination()}
              >
                {t('export.change')}
              </button>
            </dd>
          </div>
          <div>
            <dt className="text-xs text-ink-muted">{t('export.matchRule')}</dt>
            <dd>{t('export.matchRuleValue')}</dd>
          </div>
        </dl>
        <div>
          <div className="mb-1 flex justify-between text-xs text-ink-secondary">
            <span>{t('export.fileList', { count: rows.length })}</span>
            <span>{t('export.foundCount', { found, total: rows.length })}</span>
          </div>
          <div data-testid="export-rows" className="max-h-56 overflow-y-auto rounded-md border border-line">
            {matching ? (
              <p className="flex items-center justify-center gap-2 p-4 text-ink-muted">
                <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
                {t('export.matching')}
              </p>
            ) : rows.length === 0 ? (
              <p className="p-4 text-center text-ink-muted">{t('export.noSelection')}</p>
            ) : (
              <ul>
                {rows.map((row, index) => {
                  const shown = row.matchedFileName || row.requestedFileName;
                  return (
                    <li key={index} className="flex items-center gap-2 border-b border-line px-3 py-1.5 last:border-b-0">
                      <input
                        type="checkbox"
                        aria-label={shown}
                        checked={ticked.has(index)}
                        disabled={!row.found}
                        onChange={() => toggle(index)}
                      />
                      <span className="min-w-0 flex-1">
                        <span className="block truncate">{shown}</span>
                        {shown !== row.requestedFileName && (
                          <span className="block truncate text-xs text-ink-muted">{`← ${row.requestedFileName}`}</span>
                        )}
                      </span>
                      <span className="shrink-0 font-mono text-xs text-ink-muted">{sizeText(row.sizeBytes)}</span>
                      <span className={`shrink-0 text-xs font-medium ${row.found ? 'text-keep' : 'text-reject'}`}>
                        {row.found ? t('export.found') : t('export.notFound')}
                      </span>
                    </li>
                  );
                })}
              </ul>
            )}
          </div>
          <p className="mt-1 text-xs text-ink-muted">{t('export.missingHint')}</p>
        </div>
        <div className="flex justify-end gap-2">
          <button type="button" className="rounded-md border border-line px-4 py-1.5 hover:border-line-hover" onClick={close}>
            {t('export.cancel')}
          </button>
          <button
            type="button"
            data-testid="start-export"
            className="flex items-center gap-2 rounded-md bg-brand px-4 py-1.5 text-brand-foreground hover:bg-brand-hover disabled:opacity-50"
            disabled={exporting || !destination || ticked.size === 0}
            onClick={() => void start()}
          >
            {exporting ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Download className="h-4 w-4" aria-hidden />}
            {t('export.start')}
          </button>
        </div>
      </div>
    </ProofingDialog>
  );
}
