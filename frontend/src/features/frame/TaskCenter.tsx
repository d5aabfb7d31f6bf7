// The task center: a button with the number of running tasks, and a
// popover listing the running tasks (Active) and the five newest finished
// ones (Recent).
import * as Popover from '@radix-ui/react-popover';
import {
  CircleCheck,
  CircleExclamationPoint,
  CloudDownload,
  HardDriveDownload,
  Image,
  ListTodo,
  LoaderCircle,
  ScanLine,
  Upload,
  X,
  type LucideIcon,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { StringKey } from '../../i18n/setup';
import { IconButton } from '../../components/IconButton';
import { Tip } from '../../components/Tip';
import { cancelTask } from './cancelTask';
import { activeTasks, progressPercent, recentTasks, useTaskStore, type Task, type TaskKind } from '../../stores/tasks';

const KIND_ICON: Record<TaskKind, LucideIcon> = {
  scan: ScanLine,
  preview: Image,
  export: Upload,
  upload: Upload,
  sync: CloudDownload,
  ingest: HardDriveDownload,
};

/** The string key of each kind's label, shown for a task without a title. */
export const KIND_LABEL: Record<TaskKind, StringKey> = {
  scan: 'task.scan',
  preview: 'task.preview',
  export: 'task.export',
  upload: 'task.upload',
  sync: 'task.sync',
  ingest: 'task.ingest',
};

function useTaskTitle() {
  const { t } = useTranslation();
  return (task: Task) => (task.title !== '' ? task.title : t(KIND_LABEL[task.kind]));
}

function ActiveTask({ task }: { task: Task }) {
  const title = useTaskTitle();
  const Icon = KIND_ICON[task.kind];
  const percent = progressPercent(task);
  return (
    <li data-testid="active-task" data-kind={task.kind} className="rounded-md border border-line p-2">
      <div className="flex items-center gap-2 text-xs">
        <Icon className="h-4 w-4 shrink-0 text-keep" aria-hidden />
        <span className="min-w-0 flex-1 truncate font-semibold">{title(task)}</span>
        <LoaderCircle className="h-3.5 w-3.5 animate-spin text-ink-secondary" aria-hidden />
        <Tip label="Cancel">
          <IconButton className="!h-6 !w-6" onClick={() => cancelTask(task)}>
            <X className="h-3.5 w-3.5" aria-hidden />
          </IconButton>
        </Tip>
      </div>
      <div className="mt-2 h-1 overflow-hidden rounded-full bg-brand-muted">
        <div role="progressbar" aria-valuenow={percent} className="h-full bg-keep" style={{ width: `${percent}%` }} />
      </div>
      <div className="mt-1 flex gap-2 font-mono text-[10px] text-ink-secondary">
        <span data-testid="task-count" className="shrink-0">
          {task.processed} / {task.total > 0 ? task.total : '?'}
        </span>
        {task.currentFile && <span className="min-w-0 truncate">{task.currentFile}</span>}
      </div>
    </li>
  );
}

/** The files a copying task could not copy, each with why. */
function FailedFiles({ task }: { task: Task }) {
  const { t } = useTranslation();
  return (
    <details className="mt-1">
      <summary className="cursor-pointer text-ink-secondary">{t('task.failedFiles')}</summary>
      <ul data-testid="failed-files" className="loupe-scrollbar mt-1 max-h-32 overflow-y-auto font-mono text-[10px]">
        {task.failures!.map((failure, index) => (
          <li key={index} className="break-words">
            <span className="font-semibold">{failure.file_name}</span>
            <span className="text-ink-secondary">: {failure.error}</span>
          </li>
        ))}
      </ul>
    </details>
  );
}

function RecentTask({ task }: { task: Task }) {
  const title = useTaskTitle();
  const removeTask = useTaskStore((state) => state.removeTask);
  const Icon = KIND_ICON[task.kind];
  return (
    <li
      data-testid="recent-task"
      data-kind={task.kind}
      data-status={task.status}
      className="flex items-start gap-2 rounded-md px-2 py-1.5 text-xs"
    >
      <Icon className="mt-0.5 h-4 w-4 shrink-0 text-ink-secondary" aria-hidden />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5">
          <span className="truncate font-semibold">{title(task)}</span>
          {task.status === 'completed' ? (
            <CircleCheck className="h-3.5 w-3.5 shrink-0 text-keep" aria-label="completed" />
          ) : (
            <CircleExclamationPoint className="h-3.5 w-3.5 shrink-0 text-reject" aria-label="failed" />
          )}
        </div>
        {task.status === 'failed' && task.error && <p className="mt-0.5 break-words text-reject">{task.error}</p>}
        {task.status === 'failed' && task.failures && task.failures.length > 0 && <FailedFiles task={task} />}
      </div>
      <Tip label="Dismiss">
        <IconButton className="!h-6 !w-6" onClick={() => removeTask(task.id)}>
          <X className="h-3.5 w-3.5" aria-hidden />
        </IconButton>
      </Tip>
    </li>
  );
}

function TaskSection({ name, heading, children }: { name: string; heading: string; children: ReactNode }) {
  return (
    <section aria-label={name} className="mt-3 first:mt-0">
      <h3 className="mb-1 text-[11px] font-semibold uppercase tracking-wide text-ink-secondary">{heading}</h3>
      <ul className="flex flex-col gap-2">{children}</ul>
    </section>
  );
}

export interface TaskCenterProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

export function TaskCenter({ open, onOpenChange }: TaskCenterProps) {
  const { t } = useTranslation();
  const tasks = useTaskStore((state) => state.tasks);
  const active = activeTasks(tasks);
  const recent = recentTasks(tasks);
  return (
    <Popover.Root open={open} onOpenChange={onOpenChange}>
      <Tip label={t('task.title')}>
        <Popover.Trigger asChild>
          <IconButton data-testid="task-center-button" active={open}>
            <ListTodo className={`h-4 w-4 ${active.length > 0 ? 'text-keep' : ''}`} aria-hidden />
            {active.length > 0 && (
              <span
                data-testid="task-badge"
                className="absolute -right-1 -top-1 flex h-4 min-w-4 items-center justify-center rounded-full bg-keep px-1 text-[10px] font-bold text-white"
              >
                {active.length}
              </span>
            )}
          </IconButton>
        </Popover.Trigger>
      </Tip>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={8}
          data-testid="task-center"
          className="loupe-scrollbar z-50 max-h-96 w-80 rounded-lg border border-line bg-panel p-3 text-ink shadow-xl"
        >
          <div className="mb-2 flex items-center justify-between">
            <h2 className="text-sm font-bold">{t('task.title')}</h2>
            <Popover.Close asChild>
              <IconButton className="!h-6 !w-6" aria-label="Close">
                <X className="h-3.5 w-3.5" aria-hidden />
              </IconButton>
            </Popover.Close>
          </div>
          {tasks.length === 0 ? (
            <p className="py-6 text-center text-xs text-ink-muted">{t('task.noTasks')}</p>
          ) : (
            <>
              <TaskSection name={t('task.active')} heading={`${t('task.active')} (${active.length})`}>
                {active.map((task) => (
                  <ActiveTask key={task.id} task={task} />
                ))}
              </TaskSection>
              <TaskSection name={t('task.recent')} heading={t('task.recent')}>
                {recent.map((task) => (
                  <RecentTask key={task.id} task={task} />
                ))}
              </TaskSection>
            </>
          )}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
