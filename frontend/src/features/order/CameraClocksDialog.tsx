// "Camera clocks": the cameras found in a folder with their photo counts and
// clock shifts. The user sets each camera's shift and applies them all at
// once; a shift that cannot be read stores nothing. Applying reads the
// folder's lists again, so a capture-time order takes the new shifts.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke } from '../../bridge';
import { toast } from '../../components/toast';
import type { StringKey } from '../../i18n/setup';
import { errorText } from '../../lib/errors';
import type { CameraBody } from '../../records/library';
import { ProofingDialog } from '../proofing/ProofingDialog';
import { useCameraClocksStore } from './cameraClocksStore';
import { shiftFields, shiftSeconds, type ShiftFields } from './clockShift';
import { folderListsKey } from './folderOrder';

/** The cache key of a folder's cameras. */
export const cameraBodiesKey = (folderId: string | null) => ['assets', 'cameraBodies', folderId] as const;

const INPUT_CLASS = 'w-14 rounded border border-line bg-app px-2 py-1 text-right text-sm tabular-nums';
const BUTTON_CLASS = 'rounded-md border border-line px-4 py-1.5 hover:border-line-hover disabled:opacity-50';

type Part = 'hours' | 'minutes' | 'seconds';
const PARTS: { part: Part; label: StringKey }[] = [
  { part: 'hours', label: 'clocks.hours' },
  { part: 'minutes', label: 'clocks.minutes' },
  { part: 'seconds', label: 'clocks.seconds' },
];

function ClockRow({
  body,
  fields,
  error,
  onChange,
}: {
  body: CameraBody;
  fields: ShiftFields;
  error: StringKey | null;
  onChange(fields: ShiftFields): void;
}) {
  const { t } = useTranslation();
  return (
    <li data-testid="camera-clock" className="space-y-1 py-2">
      <div className="flex items-baseline justify-between gap-3">
        <span className="min-w-0 truncate font-medium">{body.cameraBody}</span>
        <span className="shrink-0 text-xs text-ink-muted">{t('clocks.frames', { count: body.frameCount })}</span>
      </div>
      <div className="flex items-center gap-2 text-sm">
        <select
          aria-label={t('clocks.sign')}
          className="rounded border border-line bg-app px-2 py-1 text-sm"
          value={fields.sign}
          onChange={(event) => onChange({ ...fields, sign: event.target.value as ShiftFields['sign'] })}
        >
          <option value="+">{t('clocks.later')}</option>
          <option value="-">{t('clocks.earlier')}</option>
        </select>
        {PARTS.map(({ part, label }) => (
          <label key={part} className="flex items-center gap-1">
            <input
              aria-label={t(label)}
              inputMode="numeric"
              className={INPUT_CLASS}
              value={fields[part]}
              onChange={(event) => onChange({ ...fields, [part]: event.target.value })}
            />
            <span className="text-xs text-ink-muted">{t(label)}</span>
          </label>
        ))}
      </div>
      {error && (
        <p role="alert" className="text-xs text-reject">
          {t(error)}
        </p>
      )}
    </li>
  );
}

export function CameraClocksDialog() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const folderId = useCameraClocksStore((state) => state.folderId);
  const close = useCameraClocksStore((state) => state.close);
  const bodies = useQuery({
    queryKey: cameraBodiesKey(folderId),
    queryFn: () => invoke('list_camera_bodies', { folderId: folderId! }),
    enabled: folderId !== null,
    staleTime: 0,
  });
  const [typed, setTyped] = useState<Record<string, ShiftFields>>({});
  const [errors, setErrors] = useState<Record<string, StringKey>>({});
  const [applying, setApplying] = useState(false);
  // Each opening starts from the stored shifts: what was typed and not applied goes.
  useEffect(() => {
    setTyped({});
    setErrors({});
  }, [folderId]);

  const apply = async () => {
    if (folderId === null || !bodies.data) return;
    const read = bodies.data.map((body) => ({ body, read: shiftSeconds(typed[body.cameraBody] ?? shiftFields(body.shiftSeconds)) }));
    const refused = Object.fromEntries(read.flatMap(({ body, read }) => ('error' in read ? [[body.cameraBody, read.error]] : [])));
    setErrors(refused);
    if (Object.keys(refused).length > 0) return;
    const changed = read.flatMap(({ body, read }) =>
      'seconds' in read && read.seconds !== body.shiftSeconds ? [{ cameraBody: body.cameraBody, shiftSeconds: read.seconds }] : [],
    );
    setApplying(true);
    try {
      for (const change of changed) await invoke('set_camera_clock_shift', { folderId, ...change });
      close();
      if (changed.length > 0) toast.success(t('clocks.applied'));
    } catch (error) {
      toast.error(t('clocks.failed'), { description: errorText(error) });
    } finally {
      setApplying(false);
      if (changed.length > 0) {
        void client.invalidateQueries({ queryKey: cameraBodiesKey(folderId) });
        void client.invalidateQueries({ queryKey: folderListsKey(folderId) });
      }
    }
  };

  return (
    <ProofingDialog open={folderId !== null} onClose={close} testId="camera-clocks-dialog" title={t('clocks.title')}>
      <p className="text-xs text-ink-secondary">{t('clocks.description')}</p>
      {bodies.isPending && <p className="text-sm text-ink-muted">{t('clocks.loading')}</p>}
      {bodies.isError && (
        <p role="alert" className="text-sm text-reject">
          {`${t('clocks.loadFailed')}: ${errorText(bodies.error)}`}
        </p>
      )}
      {bodies.data?.length === 0 && <p className="text-sm text-ink-muted">{t('clocks.none')}</p>}
      {bodies.data && bodies.data.length > 0 && (
        <ul className="max-h-[60vh] divide-y divide-line overflow-y-auto pr-1">
          {bodies.data.map((body) => (
            <ClockRow
              key={body.cameraBody}
              body={body}
              fields={typed[body.cameraBody] ?? shiftFields(body.shiftSeconds)}
              error={errors[body.cameraBody] ?? null}
              onChange={(fields) => setTyped((before) => ({ ...before, [body.cameraBody]: fields }))}
            />
          ))}
        </ul>
      )}
      <div className="flex justify-end gap-2 text-sm">
        <button type="button" className={BUTTON_CLASS} onClick={close}>
          {t('clocks.cancel')}
        </button>
        <button
          type="button"
          data-testid="apply-camera-clocks"
          className="rounded-md bg-brand px-4 py-1.5 text-brand-foreground hover:bg-brand-hover disabled:opacity-50"
          disabled={!bodies.data || bodies.data.length === 0 || applying}
          onClick={() => void apply()}
        >
          {t('clocks.apply')}
        </button>
      </div>
    </ProofingDialog>
  );
}
