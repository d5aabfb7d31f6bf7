// A labelled control with a description under the label, used by every section.
import type { ReactNode } from 'react';

export interface FieldProps {
  label: string;
  description: string;
  /** Id of the control, so the label names it. */
  htmlFor?: string;
  children: ReactNode;
}

export function Field({ label, description, htmlFor, children }: FieldProps) {
  return (
    <div className="flex items-center justify-between gap-6 py-3">
      <div className="min-w-0">
        <label htmlFor={htmlFor} className="block text-sm font-medium text-ink">
          {label}
        </label>
        <p className="mt-0.5 text-xs text-ink-muted">{description}</p>
      </div>
      <div className="shrink-0">{children}</div>
    </div>
  );
}

export function Block({ title, children, action }: { title: string; children: ReactNode; action?: ReactNode }) {
  return (
    <section className="mb-6 rounded-lg border border-line p-4">
      <div className="mb-1 flex items-center justify-between">
        <h3 className="text-sm font-semibold text-ink">{title}</h3>
        {action}
      </div>
      {children}
    </section>
  );
}

export const SELECT_CLASS =
  'h-8 w-44 rounded-md border border-line bg-panel px-2 text-sm text-ink disabled:opacity-50';
export const BUTTON_CLASS =
  'inline-flex h-8 items-center gap-2 rounded-md border border-line px-3 text-sm text-ink hover:bg-brand-muted disabled:opacity-50';

export interface ChoiceFieldProps {
  id: string;
  label: string;
  description: string;
  /** The saved value; offered among the choices also when it is none of them. */
  value: number;
  choices: readonly number[];
  /** The text of a choice. */
  format?: (choice: number) => string;
  disabled: boolean;
  onChange: (choice: number) => void;
}

/** A field choosing one number among a few, saved by `onChange`. */
export function ChoiceField({ id, label, description, value, choices, format = String, disabled, onChange }: ChoiceFieldProps) {
  const offered = choices.includes(value) ? choices : [...choices, value].sort((a, b) => a - b);
  return (
    <Field label={label} description={description} htmlFor={id}>
      <select
        id={id}
        className="rounded border border-line bg-surface px-2 py-1 text-sm text-ink"
        value={value}
        disabled={disabled}
        onChange={(e) => onChange(Number(e.target.value))}
      >
        {offered.map((choice) => (
          <option key={choice} value={choice}>
            {format(choice)}
          </option>
        ))}
      </select>
    </Field>
  );
}
