import { type Language, text } from './texts';

interface Props {
  language: Language;
  count: number;
  limit: number;
  pending: number;
  pickedOnly: boolean;
  notice: string;
  onPickedOnly(on: boolean): void;
  onSend(): void;
}

// The bar that stays at the bottom: how many are picked, whether every change
// is saved, the "Picked only" filter and the send button; a notice (the
// limit) shows just above it.
export function Bar({ language, count, limit, pending, pickedOnly, notice, onPickedOnly, onSend }: Props) {
  return (
    <footer class="bar">
      <p class={`limit-message${notice ? ' shown' : ''}`} role="status">
        {notice}
      </p>
      <div class="bar-status">
        <strong class="bar-count" aria-live="polite">
          {text(language, 'bar.count', { count, limit })}
        </strong>
        <span class={`save-state${pending > 0 ? ' pending' : ''}`} role="status">
          {pending > 0 ? text(language, 'save.pending') : text(language, 'save.saved')}
        </span>
      </div>
      <div class="bar-actions">
        <button type="button" class="toggle" aria-pressed={pickedOnly} onClick={() => onPickedOnly(!pickedOnly)}>
          {text(language, 'bar.pickedOnly')}
        </button>
        <button type="button" class="primary" onClick={onSend}>
          {text(language, 'bar.send')}
        </button>
      </div>
    </footer>
  );
}
