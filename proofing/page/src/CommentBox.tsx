import { useState } from 'preact/hooks';

import { ApiError } from './api';
import { type Language, text } from './texts';

// The most characters a comment holds (the service counts code points).
export const kLongestComment = 1000;

interface Props {
  language: Language;
  photoId: string;
  saved: string;
  onSave(photoId: string, text: string): Promise<void>;
}

type State = 'idle' | 'saving' | 'saved' | 'invalid' | 'offline' | 'failed';

const messages: Record<State, Parameters<typeof text>[1] | null> = {
  idle: null,
  saving: 'comment.saving',
  saved: 'comment.saved',
  invalid: 'comment.invalid',
  offline: 'error.network',
  failed: 'error.failed',
};

// The visitor's comment on one photo: plain text, saved with the button or
// when the field loses focus with a change in it.
export function CommentBox({ language, photoId, saved, onSave }: Props) {
  const [draft, setDraft] = useState(saved);
  const [state, setState] = useState<State>('idle');
  const t = (key: Parameters<typeof text>[1], values?: Record<string, string | number>) =>
    text(language, key, values);
  const length = [...draft].length;
  const tooLong = length > kLongestComment;
  const changed = draft.trim() !== saved;

  async function save() {
    if (!changed || tooLong || state === 'saving') return;
    setState('saving');
    try {
      await onSave(photoId, draft);
      setState('saved');
    } catch (error) {
      const failure = error as ApiError;
      setState(failure.status === 400 ? 'invalid' : failure.offline ? 'offline' : 'failed');
    }
  }

  const key = messages[state];
  const message = tooLong ? t('comment.tooLong', { limit: kLongestComment }) : key ? t(key) : '';
  const id = `comment-${photoId}`;
  return (
    <form
      class="comment"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <label for={id}>{t('comment.label')}</label>
      <textarea
        id={id}
        rows={2}
        value={draft}
        placeholder={t('comment.placeholder')}
        aria-invalid={tooLong}
        onInput={(event) => {
          setDraft(event.currentTarget.value);
          setState('idle');
        }}
        onBlur={() => void save()}
      />
      <div class="comment-row">
        <span class="comment-count">{t('comment.count', { count: length, limit: kLongestComment })}</span>
        <span class="comment-state" role="status">
          {message}
        </span>
        <button type="submit" disabled={!changed || tooLong || state === 'saving'}>
          {t('comment.save')}
        </button>
      </div>
    </form>
  );
}
