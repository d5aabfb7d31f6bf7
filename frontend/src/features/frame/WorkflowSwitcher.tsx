// The three workflow pills of the top bar. Their labels collapse to icons
// 90 ms after the pointer and the focus have left the switcher.
import { ArrowLeftRight, CircleQuestionMark, Images, type LucideIcon } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { StringKey } from '../../i18n/setup';
import { useUiStore, type Workflow } from '../../stores/ui';

/** Milliseconds after pointer and focus left before the labels collapse. */
export const LABEL_COLLAPSE_DELAY_MS = 90;

const PILLS: { workflow: Workflow; label: StringKey; Icon: LucideIcon }[] = [
  { workflow: 'quick-select', label: 'workflow.quickSelect', Icon: Images },
  { workflow: 'pair-match', label: 'workflow.pairing', Icon: ArrowLeftRight },
  { workflow: 'help', label: 'workflow.help', Icon: CircleQuestionMark },
];

export function WorkflowSwitcher() {
  const { t } = useTranslation();
  const active = useUiStore((state) => state.activeWorkflow);
  const setActiveWorkflow = useUiStore((state) => state.setActiveWorkflow);
  const [expanded, setExpanded] = useState(true);
  const hovered = useRef(false);
  const focused = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const expand = () => {
    cancel();
    setExpanded(true);
  };
  const collapseLater = () => {
    if (hovered.current || focused.current) return;
    cancel();
    timer.current = setTimeout(() => setExpanded(false), LABEL_COLLAPSE_DELAY_MS);
  };
  useEffect(() => cancel, []);

  return (
    <nav
      data-no-drag
      data-testid="workflow-switcher"
      data-expanded={expanded}
      className="flex items-center gap-1 rounded-full border border-line bg-panel p-1"
      onPointerEnter={() => {
        hovered.current = true;
        expand();
      }}
      onPointerLeave={() => {
        hovered.current = false;
        collapseLater();
      }}
      onFocus={() => {
        focused.current = true;
        expand();
      }}
      onBlur={(event) => {
        if (event.currentTarget.contains(event.relatedTarget as Node | null)) return;
        focused.current = false;
        collapseLater();
      }}
    >
      {PILLS.map(({ workflow, label, Icon }) => {
        const isActive = workflow === active;
        return (
          <button
            key={workflow}
            type="button"
            aria-pressed={isActive}
            aria-label={t(label)}
            onClick={() => setActiveWorkflow(workflow)}
            className={`flex h-8 items-center gap-1.5 rounded-full px-3 text-xs font-semibold transition-colors duration-standard ease-standard ${
              isActive ? 'bg-brand text-brand-foreground' : 'text-ink-secondary hover:text-ink'
            }`}
          >
            <Icon className="h-4 w-4 shrink-0" aria-hidden />
            {expanded && <span className="whitespace-nowrap">{t(label)}</span>}
          </button>
        );
      })}
    </nav>
  );
}
