import { type Language, text } from './texts';

interface Props {
  language: Language;
  count: number;
  limit: number;
  pending: number;
  pickedOnly: boolean;
  onPickedOnly(on: boolean): void;
  onSend(): void;
}

// The bar that stays at the bottom: how many are picked, whether every change
// is saved, the "Picked only" filter and the send button.
export function Bar({ language, count, limit, pending, pickedOnly, onPickedOnly, onSend }: Props) {
  return (
    <footer class="bar">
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
