// One binding's combination as a button that captures a new one, and its
// "Reset" link when it differs from the built-in default.
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { defaultBinding, isDefaultCombination, type ShortcutBinding } from './bindings';
import { formatCombination, type KeyPlatform } from './format';
import { useKeyCapture } from './useKeyCapture';

export interface ShortcutChipProps {
  binding: ShortcutBinding;
  platform: KeyPlatform;
  disabled: boolean;
  onSave(binding: ShortcutBinding): void;
}

export function ShortcutChip({ binding, platform, disabled, onSave }: ShortcutChipProps) {
  const { t } = useTranslation();
  const chip = useRef<HTMLButtonElement>(null);
  const capture = useKeyCapture((keys) => onSave({ ...binding, ...keys }));
  const original = defaultBinding(binding.id);
  const isDefault = isDefaultCombination(binding);

  const start = () => {
    if (disabled || capture.capturing) return;
    chip.current?.focus();
    capture.start();
  };

  let text = formatCombination(binding, platform);
  if (capture.capturing) {
    text = capture.pressed ? formatCombination(capture.pressed, platform) : t('preferences.shortcutCaptureHint');
  }

  return (
    <span className="inline-flex items-center gap-1">
      <button
        ref={chip}
        type="button"
        data-binding-id={binding.id}
        data-capturing={capture.capturing || undefined}
        disabled={disabled}
        onClick={start}
        onKeyDown={(event) => {
          if (capture.capturing || (event.key !== 'Enter' && event.key !== ' ')) return;
          event.preventDefault();
          event.stopPropagation();
          start();
        }}
        onBlur={capture.cancel}
        className={`min-w-[2.5rem] rounded-md border border-line bg-panel px-2 py-0.5 font-mono text-xs disabled:opacity-50 ${
          capture.capturing ? 'ring-2 ring-brand' : ''
        } ${capture.capturing && !capture.pressed ? 'animate-pulse' : ''} ${isDefault && !capture.capturing ? 'text-ink-muted' : 'text-ink'}`}
      >
        {text}
      </button>
      {!isDefault && original && (
        <button
          type="button"
          disabled={disabled}
          onClick={() => onSave(original)}
          className="text-xs text-brand underline-offset-2 hover:underline disabled:opacity-50"
        >
          {t('common.reset')}
        </button>
      )}
    </span>
  );
}
