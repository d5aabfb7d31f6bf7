// The panel that slides in from the right edge: file facts, EXIF values and
// the keys of the culling commands.
import { useQuery } from '@tanstack/react-query';
import { Pin } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { describeAction } from '../../actions/catalogue';
import { ACTION, CULLING_ACTION } from '../../actions/ids';
import { IconButton } from '../../components/IconButton';
import { Tip } from '../../components/Tip';
import { formatSize } from '../../lib/formatSize';
import { exifQuery } from '../../queries/culling';
import { DEFAULT_BINDINGS, useShortcutBindings } from '../../queries/shortcuts';
import { useCullingStore } from '../../stores/culling';
import { useUiStore } from '../../stores/ui';
import { bindingsOf } from '../preferences/shortcuts/bindings';
import { formatCombinations } from '../preferences/shortcuts/format';
import { useKeyPlatform } from '../preferences/usePlatform';
import { bodyText, displayText } from './logic/exifDisplay';
import { opticalMetrics } from './logic/formatting';
import { ClientNotes } from '../proofing/ClientNotes';
import { NotInFolderMark } from '../proofing/NotInFolderMark';
import { AnalysisFields } from './AnalysisFields';
import { RatingBadge } from './RatingBadge';
import { RatingMarks } from './RatingMarks';
import { useShownMarks } from './useShownMarks';
import { useShownRating } from './useShownRating';

/** The actions whose keys the panel lists one a row, with their labels. */
const RATING_HINTS = [CULLING_ACTION.keep, CULLING_ACTION.maybe, CULLING_ACTION.reject].map((id) => describeAction(id)!);

/** Milliseconds the panel stays after the pointer left it. */
export const HIDE_DELAY_MS = 200;

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="space-y-1">
      <div className="text-[10px] uppercase tracking-wider text-ink-muted">{label}</div>
      <div className="break-all text-ink">{children}</div>
    </div>
  );
}

export function InfoPanel() {
  const { t } = useTranslation();
  const asset = useCullingStore((state) => state.currentAsset);
  const rating = useShownRating(asset).tag;
  const marks = useShownMarks(asset);
  const pinned = useUiStore((state) => state.rightPanelPinned);
  const togglePin = useUiStore((state) => state.toggleRightPanelPin);
  const { data: exif } = useQuery(exifQuery(asset?.id ?? null));
  const bindings = useShortcutBindings().data ?? DEFAULT_BINDINGS;
  const platform = useKeyPlatform();
  const keys = (command: string) => formatCombinations(bindingsOf(bindings, command), platform);
  const navigation = [CULLING_ACTION.prev, CULLING_ACTION.next].filter((command) => bindingsOf(bindings, command).length > 0);
  const [hovered, setHovered] = useState(false);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const enter = () => {
    if (hideTimer.current) clearTimeout(hideTimer.current);
    hideTimer.current = null;
    setHovered(true);
  };
  const leave = () => {
    if (hideTimer.current) clearTimeout(hideTimer.current);
    hideTimer.current = setTimeout(() => setHovered(false), HIDE_DELAY_MS);
  };
  useEffect(() => () => {
    if (hideTimer.current) clearTimeout(hideTimer.current);
  }, []);

  const shown = pinned || hovered;
  const body = bodyText(exif?.cameraMake, exif?.cameraModel) ?? '—';
  return (
    <>
      <div
        data-testid="info-trigger"
        className="absolute inset-y-0 right-0 z-20 w-right-trigger"
        onMouseEnter={enter}
        onMouseLeave={leave}
      />
      <aside
        data-testid="info-panel"
        data-shown={shown}
        onMouseEnter={enter}
        onMouseLeave={leave}
        className={`absolute inset-y-0 right-0 z-30 w-info-panel overflow-y-auto border-l border-line bg-panel p-5 font-mono text-xs shadow-xl transition-transform duration-standard ease-standard ${
          shown ? 'translate-x-0' : 'translate-x-full'
        }`}
      >
        <div className="mb-4 flex items-center gap-2 font-sans">
          <span className="text-sm font-semibold text-ink">{t('panel.exif')}</span>
          <span className="rounded bg-brand-muted px-1.5 text-[10px] text-brand">{asset ? '1' : '—'}</span>
          <Tip label={pinned ? t('layout.unpinPanel') : t('layout.pinPanel')}>
            <IconButton className="ml-auto" active={pinned} onClick={togglePin} data-testid="pin-panel">
              <Pin size={14} fill={pinned ? 'currentColor' : 'none'} style={{ transform: pinned ? 'none' : 'rotate(-45deg)' }} />
            </IconButton>
          </Tip>
        </div>
        <div className="space-y-4">
          <Field label={t('panel.fileInfo')}>
            <div className="font-bold">{asset?.fileName ?? '—'}</div>
            {asset?.remotePreviewUrl ? (
              <NotInFolderMark />
            ) : (
              asset && <div className="text-ink-secondary">{`${asset.mediaType.toUpperCase()} · ${formatSize(asset.fileSize)}`}</div>
            )}
          </Field>
          <Field label={t('panel.rating')}>
            {asset && rating && rating !== 'none' ? (
              <RatingBadge tag={rating} tone="tinted" />
            ) : (
              <span data-testid="info-unrated">{asset ? t('rating.unrated') : '—'}</span>
            )}
            {asset && !asset.remotePreviewUrl && <RatingMarks marks={marks} tone="tinted" className="ml-2" />}
          </Field>
          <ClientNotes asset={asset} />
          <Field label={t('exif.filePath')}>{(!asset?.remotePreviewUrl && asset?.absolutePath) || '—'}</Field>
          <div className="grid grid-cols-2 gap-3">
            <Field label={t('exif.body')}>{body}</Field>
            <Field label={t('exif.glass')}>{displayText(exif?.lensModel) ?? '—'}</Field>
          </div>
          <div className="rounded-md border border-line p-3">
            <Field label={t('exif.metrics')}>{opticalMetrics(exif)}</Field>
          </div>
          <Field label={t('exif.cacheStatus')}>{asset ? t(`previewStatus.${asset.previewStatus}`) : '—'}</Field>
          {asset?.previewStatus === 'error' && asset.errorCode && (
            <Field label={t('exif.previewError')}>
              <span data-testid="info-preview-error" className="text-reject">
                {asset.errorCode}
              </span>
            </Field>
          )}
          {exif?.captureTime && <div className="text-[10px] text-ink-muted">{exif.captureTime}</div>}
          {asset && !asset.remotePreviewUrl && (
            <div className="border-t border-line pt-4">
              <AnalysisFields assetId={asset.id} />
            </div>
          )}
        </div>
        <div className="mt-6 space-y-2 border-t border-line pt-4">
          <div className="font-sans text-sm font-semibold text-ink">{t('panel.shortcuts')}</div>
          {RATING_HINTS.map((action) => (
            <div key={action.id} className="flex justify-between">
              <span>{t(action.label)}</span>
              <span className="text-ink-secondary">{keys(action.id)}</span>
            </div>
          ))}
          <div className="text-ink-secondary">
            {`${navigation.length > 0 ? navigation.map(keys).join(' · ') : '—'} ${t('exif.navigate')}`}
          </div>
          <div className="text-ink-secondary">{`${keys(ACTION.toggleRightPanelPin)} ${t('exif.pinPanel')}`}</div>
        </div>
      </aside>
    </>
  );
}
