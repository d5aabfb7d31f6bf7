import { useEffect, useRef } from 'preact/hooks';

import { type Language, text } from './texts';

interface Props {
  language: Language;
  count: number;
  saving: boolean;
  sending: boolean;
  message: string;
  onConfirm(): void;
  onCancel(): void;
}

// Asks before the picks are sent for good; shows how many. Sending waits
// until every change is saved.
export function SendDialog({ language, count, saving, sending, message, onConfirm, onCancel }: Props) {
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) element.showModal();
  }, []);
  const none = count === 0;
  return (
    <dialog
      ref={dialog}
      class="confirm"
      aria-labelledby="send-title"
      aria-describedby="send-body"
      onCancel={(event) => {
        event.preventDefault();
        onCancel();
      }}
    >
      <h2 id="send-title">{text(language, 'send.title')}</h2>
      <p id="send-body">{none ? text(language, 'send.none') : text(language, 'send.body', { count })}</p>
      <p class="form-message" role="alert">
        {message || (saving ? text(language, 'send.saving') : '')}
      </p>
      <div class="confirm-actions">
        <button type="button" onClick={onCancel} autoFocus>
          {text(language, 'send.cancel')}
        </button>
        {!none && (
          <button type="button" class="primary" onClick={onConfirm} disabled={saving || sending}>
            {sending ? text(language, 'send.sending') : text(language, 'send.confirm')}
          </button>
        )}
      </div>
    </dialog>
  );
}
