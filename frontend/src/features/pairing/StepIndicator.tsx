// The three step marks of the pairing wizard, joined by lines. Not clickable.
import { Copy, Folder, ListFilter } from 'lucide-react';
import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import type { PairingStep } from '../../stores/pairing';

const STEPS = [
  { label: 'pairing.step1', Icon: Folder },
  { label: 'pairing.step2', Icon: ListFilter },
  { label: 'pairing.step3', Icon: Copy },
] as const;

export function StepIndicator({ step }: { step: PairingStep }) {
  const { t } = useTranslation();
  return (
    <ol className="flex items-center">
      {STEPS.map(({ label, Icon }, index) => (
        <Fragment key={label}>
          {index > 0 && <li aria-hidden className={`mx-3 h-px flex-1 ${index <= step ? 'bg-brand' : 'bg-line'}`} />}
          <li
            aria-current={index === step ? 'step' : undefined}
            className={`flex items-center gap-2 text-xs ${index <= step ? 'text-ink' : 'text-ink-muted'}`}
          >
            <span
              className={`flex h-8 w-8 items-center justify-center rounded-full border ${
                index <= step ? 'border-brand bg-brand-muted text-brand' : 'border-line'
              }`}
            >
              <Icon size={14} />
            </span>
            {t(label)}
          </li>
        </Fragment>
      ))}
    </ol>
  );
}
