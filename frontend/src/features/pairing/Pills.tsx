// A row of pills of which exactly one is chosen (the direction, the status filter).
import { useTranslation } from 'react-i18next';

export interface PillsProps<Value extends string> {
  options: readonly { value: Value; label: string }[];
  value: Value;
  onChange(value: Value): void;
  /** Classes of the chosen pill and of the others. */
  looks: { chosen: string; other: string };
  className?: string;
  pillClassName?: string;
}

/** Radio pills with string-table labels. */
export function Pills<Value extends string>({ options, value, onChange, looks, className = '', pillClassName = '' }: PillsProps<Value>) {
  const { t } = useTranslation();
  return (
    <div role="radiogroup" className={`flex ${className}`}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="radio"
          aria-checked={value === option.value}
          onClick={() => onChange(option.value)}
          className={`rounded-full transition-colors duration-standard ${pillClassName} ${
            value === option.value ? looks.chosen : looks.other
          }`}
        >
          {t(option.label)}
        </button>
      ))}
    </div>
  );
}
