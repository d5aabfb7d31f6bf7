import { useEffect, useRef } from 'preact/hooks';

import type { Photo } from './api';
import { CommentBox } from './CommentBox';
import { PickButton } from './PickButton';
import { type Language, text } from './texts';

interface Props {
  language: Language;
  photos: Photo[];
  index: number;
  picked: ReadonlySet<string>;
  notice: string;
  comments: Readonly<Record<string, string>>;
  unsure: ReadonlySet<string>;
  onUnsure(photoId: string): void;
  onComment(photoId: string, text: string): Promise<void>;
  onMove(index: number): void;
  onToggle(photoId: string): void;
  onClose(): void;
  // Where a picked photo's proof downloads from, when the gallery offers it.
  downloadUrl?: (photoId: string) => string;
}

const kSwipeDistance = 50;

// One photo large, in a modal dialog: arrows and swipes move through the
// photos, P or Space picks, Esc closes.
export function Viewer(props: Props) {
  const { language, photos, index, picked, notice, onMove, onToggle, onClose } = props;
  const dialog = useRef<HTMLDialogElement>(null);
  const touch = useRef<{ x: number; y: number } | null>(null);
  const photo = photos[index];
  const t = (key: Parameters<typeof text>[1], values?: Record<string, string | number>) =>
    text(language, key, values);

  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) element.showModal();
  }, []);

  // Keys are heard on the document, so they work wherever focus is (a button
  // that becomes disabled drops it to the body).
  const keys = useRef<(event: KeyboardEvent) => void>(() => {});
  keys.current = keyDown;
  useEffect(() => {
    const listen = (event: KeyboardEvent) => keys.current(event);
    document.addEventListener('keydown', listen);
    return () => document.removeEventListener('keydown', listen);
  }, []);

  const move = (step: number) => {
    const next = index + step;
    if (next >= 0 && next < photos.length) onMove(next);
  };

  function keyDown(event: KeyboardEvent) {
    if (!photo || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.target instanceof HTMLTextAreaElement) return;  // typing a comment
    if (event.key === 'ArrowRight') move(1);
    else if (event.key === 'ArrowLeft') move(-1);
    else if (event.key === 'p' || event.key === 'P' || event.key === ' ') onToggle(photo.id);
    else return;
    event.preventDefault();
  }

  function touchEnd(event: TouchEvent) {
    const start = touch.current;
    const end = event.changedTouches[0];
    touch.current = null;
    if (!start || !end) return;
    const dx = end.clientX - start.x;
    const dy = end.clientY - start.y;
    if (Math.abs(dx) >= kSwipeDistance && Math.abs(dx) > Math.abs(dy)) move(dx < 0 ? 1 : -1);
  }

  if (!photo) return null;
  return (
    <dialog
      ref={dialog}
      class="viewer"
      aria-label={photo.fileName}
      onCancel={(event) => {
        event.preventDefault();
        onClose();
      }}
    >
      <div class="viewer-top">
        <span class="viewer-position">{t('viewer.position', { index: index + 1, total: photos.length })}</span>
        <span class="viewer-name">{photo.fileName}</span>
        <button type="button" class="icon close" onClick={onClose} aria-label={t('viewer.close')}>
          ✕
        </button>
      </div>
      <div
        class="viewer-stage"
        onTouchStart={(event) => {
          const first = event.touches[0];
          touch.current = first ? { x: first.clientX, y: first.clientY } : null;
        }}
        onTouchEnd={touchEnd}
      >
        <img key={photo.id} src={photo.previewUrl} alt={photo.fileName} width={photo.width} height={photo.height} />
      </div>
      <div class="viewer-bottom">
        <button
          type="button"
          class="icon"
          onClick={() => move(-1)}
          disabled={index === 0}
          aria-label={t('viewer.previous')}
        >
          ‹
        </button>
        <PickButton
          language={language}
          fileName={photo.fileName}
          picked={picked.has(photo.id)}
          large
          onToggle={() => onToggle(photo.id)}
        />
        {picked.has(photo.id) && (
          <button
            type="button"
            class={`unsure${props.unsure.has(photo.id) ? ' is-unsure' : ''}`}
            aria-pressed={props.unsure.has(photo.id)}
            aria-label={t(props.unsure.has(photo.id) ? 'unsure.remove' : 'unsure.add', { name: photo.fileName })}
            onClick={() => props.onUnsure(photo.id)}
          >
            {t('unsure.label')}
          </button>
        )}
        {picked.has(photo.id) && props.downloadUrl && (
          <a
            class="download"
            href={props.downloadUrl(photo.id)}
            download
            aria-label={t('download.one', { name: photo.fileName })}
          >
            {t('download.label')}
          </a>
        )}
        <button
          type="button"
          class="icon"
          onClick={() => move(1)}
          disabled={index === photos.length - 1}
          aria-label={t('viewer.next')}
        >
          ›
        </button>
      </div>
      <CommentBox
        key={photo.id}
        language={language}
        photoId={photo.id}
        saved={props.comments[photo.id] ?? ''}
        onSave={props.onComment}
      />
      <p class="viewer-notice" role="status">
        {notice}
      </p>
      <p class="viewer-keys">{t('viewer.keys')}</p>
    </dialog>
  );
}
