import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { ApiError, type Gallery, type Photo, projectApi } from './api';
import { Bar } from './Bar';
import { Grid } from './Grid';
import { Missing } from './Missing';
import { decidePick } from './picks';
import { touchFirst } from './pointer';
import type { Route } from './route';
import { PickSaver } from './saver';
import { SendDialog } from './SendDialog';
import { type TextKey, text } from './texts';
import { Unlock } from './Unlock';
import { Viewer } from './Viewer';
import { browserStore } from './waiting';

type View =
  | { kind: 'loading' }
  | { kind: 'missing' }
  | { kind: 'closed' }
  | { kind: 'failed' }
  | { kind: 'locked'; name: string; notice?: string }
  | { kind: 'open' }
  | { kind: 'sent' };

interface SendState {
  sending: boolean;
  message: string;
}

const kLimitMessageMs = 6000;

// The whole page for one project: unlock, pick, send.
export function App({ route }: { route: Route }) {
  const { language, slug } = route;
  const t = (key: TextKey, values?: Record<string, string | number>) => text(language, key, values);
  const api = useMemo(() => projectApi(slug), [slug]);

  const [view, setView] = useState<View>({ kind: 'loading' });
  const [gallery, setGallery] = useState<Gallery | null>(null);
  const [picked, setPicked] = useState<Set<string>>(new Set());
  const [pending, setPending] = useState(0);
  const [pickedOnly, setPickedOnly] = useState(false);
  const [viewer, setViewer] = useState<{ ids: string[]; index: number } | null>(null);
  const [send, setSend] = useState<SendState | null>(null);
  const [limitMessage, setLimitMessage] = useState('');
  const [comments, setComments] = useState<Record<string, string>>({});
  const [unsure, setUnsure] = useState<Set<string>>(new Set());

  // The saver outlives renders; its events reach the latest handlers.
  const handlers = useRef({ load: async () => {}, locked: () => {}, refused: (_e: ApiError) => {} });
  const saver = useMemo(
    () =>
      new PickSaver(
        api,
        {
          onState: (count) => setPending(count),
          onSaved: (picks) => setPicked(saver.queue.applyTo(picks)),
          onRefused: (_id, error) => handlers.current.refused(error),
          onLocked: () => handlers.current.locked(),
        },
        browserStore(slug),
      ),
    [api],
  );
  useEffect(() => () => saver.dispose(), [saver]);

  // Once the photos are on screen, a failed refresh keeps them there.
  const galleryShown = useRef(false);

  async function load() {
    try {
      const loaded = await api.gallery();
      galleryShown.current = true;
      if (loaded.project.submitted) saver.discard();
      setGallery(loaded);
      setComments(loaded.comments ?? {});
      setUnsure(new Set(loaded.unsure ?? []));
      setPicked(saver.queue.applyTo(loaded.picks));
      document.title = `${loaded.project.name} · ${t('page.title')}`;
      if (loaded.project.submitted) {
        setView({ kind: 'sent' });
      } else {
        setView({ kind: 'open' });
        void saver.resume();
      }
    } catch (error) {
      const failure = error as ApiError;
      if (failure.status === 401) await showLock();
      else if (failure.status === 404) setView({ kind: 'missing' });
      else if (failure.status === 410) closeGallery();
      else if (!galleryShown.current) setView({ kind: 'failed' });
    }
  }

  async function showLock(notice?: string) {
    try {
      const cover = await api.cover();
      document.title = `${cover.project.name} · ${t('page.title')}`;
      if (cover.project.closed) return closeGallery();
      setView({ kind: 'locked', name: cover.project.name, notice });
    } catch (error) {
      setView({ kind: (error as ApiError).status === 404 ? 'missing' : 'failed' });
    }
  }

  // After its expiry a gallery shows nothing but that it has closed.
  function closeGallery() {
    setViewer(null);
    setSend(null);
    setGallery(null);
    saver.discard();
    setView({ kind: 'closed' });
  }

  handlers.current = {
    load,
    locked: () => {
      setViewer(null);
      setSend(null);
      void showLock(t('unlock.ended'));
    },
    refused: (error) => {
      if (error.status === 409 && error.message.startsWith('Selection limit'))
        showLimit(gallery?.project.selectionLimit ?? 0);
      void load();
    },
  };

  useEffect(() => {
    void load();
  }, [api]);

  useEffect(() => {
    if (!limitMessage) return;
    const timer = setTimeout(() => setLimitMessage(''), kLimitMessageMs);
    return () => clearTimeout(timer);
  }, [limitMessage]);

  function showLimit(limit: number) {
    setLimitMessage(t('limit.reached', { count: limit, limit }));
  }

  function toggle(photoId: string) {
    if (!gallery || view.kind !== 'open') return;
    const limit = gallery.project.selectionLimit;
    const decision = decidePick(picked, photoId, limit);
    if (decision === 'refused') return showLimit(limit);
    const next = new Set(picked);
    if (decision === 'picked') next.add(photoId);
    else next.delete(photoId);
    setPicked(next);
    if (decision !== 'picked' && unsure.has(photoId)) {
      const marks = new Set(unsure);
      marks.delete(photoId);
      setUnsure(marks);
    }
    setLimitMessage('');
    saver.change(photoId, decision === 'picked');
  }

  async function submit() {
    setSend({ sending: true, message: '' });
    try {
      await api.submit();
      setSend(null);
      await load();
    } catch (error) {
      const failure = error as ApiError;
      if (failure.status === 409) {
        setSend(null);
        return void load();
      }
      const message =
        failure.status === 400 ? t('send.none') : failure.offline ? t('error.network') : t('error.failed');
      setSend({ sending: false, message });
    }
  }

  // "Not sure" shows at once; a refusal (the pick not saved yet, a failing
  // service) shows the service's state again.
  async function toggleUnsure(photoId: string) {
    if (view.kind !== 'open') return;
    const marking = !unsure.has(photoId);
    const next = new Set(unsure);
    if (marking) next.add(photoId);
    else next.delete(photoId);
    setUnsure(next);
    try {
      setUnsure(new Set((await api.markUnsure(photoId, marking)).unsure));
    } catch {
      void load();
    }
  }

  async function comment(photoId: string, typed: string) {
    const saved = (await api.comment(photoId, typed)).comment.text;
    setComments((now) => {
      const next = { ...now };
      if (saved) next[photoId] = saved;
      else delete next[photoId];
      return next;
    });
  }

  function closeViewer() {
    const id = viewer ? viewer.ids[viewer.index] : undefined;
    setViewer(null);
    if (id)
      requestAnimationFrame(() =>
        document.querySelector<HTMLElement>(`[data-photo-id="${CSS.escape(id)}"] .open`)?.focus(),
      );
  }

  switch (view.kind) {
    case 'loading':
      return <main class="notice" aria-busy="true"><p>{t('loading')}</p></main>;
    case 'missing':
      return <Missing language={language} />;
    case 'closed':
      return <Missing language={language} closed />;
    case 'failed':
      return (
        <main class="notice">
          <p role="alert">{t('error.network')}</p>
          <button type="button" class="primary" onClick={() => { setView({ kind: 'loading' }); void load(); }}>
            {t('error.retry')}
          </button>
        </main>
      );
    case 'locked':
      return (
        <Unlock
          language={language}
          projectName={view.name}
          notice={view.notice}
          unlock={async (code, name) => {
            try {
              await api.unlock(code, name);
            } catch (error) {
              if ((error as ApiError).status === 410) return closeGallery();
              throw error;
            }
            await load();
          }}
        />
      );
  }

  if (!gallery) return null;
  const project = gallery.project;
  const byId = new Map(gallery.photos.map((p) => [p.id, p]));

  if (view.kind === 'sent') {
    const chosen = gallery.photos.filter((p) => picked.has(p.id));
    return (
      <div class="page">
        <header class="top">
          <p class="project-name">{project.name}</p>
          <h1>{t('sent.title')}</h1>
          <p>{t('sent.body', { count: chosen.length })}</p>
        </header>
        <main>
          <Grid language={language} photos={chosen} picked={picked} comments={comments} unsure={unsure} readOnly />
          {project.clientDownload && chosen.length > 0 && (
            <section class="downloads" aria-label={t('download.title')}>
              <h2>{t('download.title')}</h2>
              <ul>
                {chosen.map((photo) => (
                  <li key={photo.id}>
                    <a href={api.downloadUrl(photo.id)} download aria-label={t('download.one', { name: photo.fileName })}>
                      {photo.fileName}
                    </a>
                  </li>
                ))}
              </ul>
            </section>
          )}
        </main>
      </div>
    );
  }

  const shown = pickedOnly ? gallery.photos.filter((p) => picked.has(p.id)) : gallery.photos;
  const viewed = viewer ? viewer.ids.map((id) => byId.get(id)).filter((p): p is Photo => !!p) : [];
  return (
    <div class="page">
      <header class="top">
        <h1>{project.name}</h1>
        {project.person && <p class="person">{t('gallery.person', { name: project.person })}</p>}
        <p class="hint">{t(touchFirst() ? 'gallery.hint.touch' : 'gallery.hint')}</p>
      </header>
      <main>
        {shown.length === 0 ? (
          <p class="empty">{pickedOnly ? t('gallery.noPicks') : t('gallery.empty')}</p>
        ) : (
          <Grid
            language={language}
            photos={shown}
            picked={picked}
            comments={comments}
            unsure={unsure}
            onOpen={(id) => setViewer({ ids: shown.map((p) => p.id), index: shown.findIndex((p) => p.id === id) })}
            onToggle={toggle}
          />
        )}
      </main>
      <Bar
        language={language}
        count={picked.size}
        limit={project.selectionLimit}
        pending={pending}
        pickedOnly={pickedOnly}
        notice={limitMessage}
        onPickedOnly={setPickedOnly}
        onSend={() => {
          setSend({ sending: false, message: '' });
          void saver.resume();
        }}
      />
      {viewer && viewed.length > 0 && (
        <Viewer
          language={language}
          photos={viewed}
          index={Math.min(viewer.index, viewed.length - 1)}
          picked={picked}
          notice={limitMessage}
          comments={comments}
          onComment={comment}
          unsure={unsure}
          onUnsure={(id) => void toggleUnsure(id)}
          onMove={(index) => setViewer({ ...viewer, index })}
          onToggle={toggle}
          onClose={closeViewer}
          downloadUrl={project.clientDownload ? api.downloadUrl : undefined}
        />
      )}
      {send && (
        <SendDialog
          language={language}
          count={picked.size}
          saving={pending > 0}
          sending={send.sending}
          message={send.message}
          onConfirm={() => void submit()}
          onCancel={() => setSend(null)}
        />
      )}
    </div>
  );
}
