// The task store: long-running work (scans, preview extraction, exports,
// uploads, syncs, card ingests) as the task center lists it. Not persisted.
import { create } from 'zustand';
import type { CopyFailure } from '../records/workflows';

export type TaskKind = 'scan' | 'preview' | 'export' | 'upload' | 'sync' | 'ingest';
export type TaskStatus = 'running' | 'completed' | 'failed' | 'cancelled';

export interface Task {
  id: string;
  kind: TaskKind;
  /** Shown as is; when empty the kind's label is shown instead. */
  title: string;
  status: TaskStatus;
  processed: number;
  /** 0 while no total is known. */
  total: number;
  currentFile?: string;
  error?: string;
  /** The files a copying task could not copy, with why (the first hundred). */
  failures?: CopyFailure[];
}

export interface TaskState {
  /** In the order they were added; a re-added id moves to the end. */
  tasks: Task[];
  /** Removes any task with the same id, then appends `task`. */
  addTask(task: Task): void;
  /** Merges `fields` into the task with `id`; an unknown id changes nothing. */
  updateTask(id: string, fields: Partial<Omit<Task, 'id'>>): void;
  removeTask(id: string): void;
}

export const useTaskStore = create<TaskState>()((set) => ({
  tasks: [],
  addTask: (task) => set((state) => ({ tasks: [...state.tasks.filter((t) => t.id !== task.id), task] })),
  updateTask: (id, fields) =>
    set((state) =>
      state.tasks.some((t) => t.id === id)
        ? { tasks: state.tasks.map((t) => (t.id === id ? { ...t, ...fields, id } : t)) }
        : state,
    ),
  removeTask: (id) => set((state) => ({ tasks: state.tasks.filter((t) => t.id !== id) })),
}));

/** How many finished tasks the Recent section lists. */
export const RECENT_LIMIT = 5;

/** The running tasks, in store order. */
export function activeTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter((task) => task.status === 'running');
}

/** The five newest completed or failed tasks, newest first. Cancelled ones are in neither list. */
export function recentTasks(tasks: readonly Task[]): Task[] {
  const finished = tasks.filter((task) => task.status === 'completed' || task.status === 'failed');
  return finished.slice(-RECENT_LIMIT).reverse();
}

/** Progress as a whole percent between 0 and 100; 0 while the total is 0. */
export function progressPercent(task: Pick<Task, 'processed' | 'total'>): number {
  if (task.total <= 0) return 0;
  return Math.min(100, Math.max(0, Math.round((task.processed / task.total) * 100)));
}
