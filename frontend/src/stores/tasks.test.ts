import { beforeEach, describe, expect, it } from 'vitest';
import { activeTasks, progressPercent, recentTasks, useTaskStore, type Task } from './tasks';

function task(id: string, fields: Partial<Task> = {}): Task {
  return { id, kind: 'scan', title: '', status: 'running', processed: 0, total: 0, ...fields };
}

const store = () => useTaskStore.getState();
const ids = (tasks: Task[]) => tasks.map((t) => t.id);

beforeEach(() => useTaskStore.setState({ tasks: [] }));

describe('the task store', () => {
  it('replaces a task added again with the same id and moves it to the end', () => {
    store().addTask(task('a'));
    store().addTask(task('b'));
    store().addTask(task('c'));
    store().addTask(task('a', { kind: 'export', processed: 4 }));
    expect(ids(store().tasks)).toEqual(['b', 'c', 'a']);
    expect(store().tasks.at(-1)).toMatchObject({ kind: 'export', processed: 4 });
  });

  it('merges fields into the task with the id, in place', () => {
    store().addTask(task('a', { total: 10, currentFile: 'IMG_1.CR3' }));
    store().addTask(task('b'));
    store().updateTask('a', { processed: 7 });
    expect(ids(store().tasks)).toEqual(['a', 'b']);
    expect(store().tasks[0]).toEqual(task('a', { total: 10, processed: 7, currentFile: 'IMG_1.CR3' }));
  });

  it('changes nothing when updating an unknown id', () => {
    store().addTask(task('a'));
    const before = store().tasks;
    store().updateTask('nope', { status: 'completed' });
    expect(store().tasks).toBe(before);
  });

  it('removes a task by id', () => {
    store().addTask(task('a'));
    store().addTask(task('b'));
    store().removeTask('a');
    store().removeTask('unknown');
    expect(ids(store().tasks)).toEqual(['b']);
  });
});

describe('task lists', () => {
  it('lists the five newest finished tasks, newest first, and only running ones as active', () => {
    const tasks = [
      task('f1', { status: 'completed' }),
      task('f2', { status: 'failed', error: 'disk full' }),
      task('r1'),
      task('f3', { status: 'completed' }),
      task('x', { status: 'cancelled' }),
      task('f4', { status: 'completed' }),
      task('f5', { status: 'failed' }),
      task('f6', { status: 'completed' }),
    ];
    expect(ids(recentTasks(tasks))).toEqual(['f6', 'f5', 'f4', 'f3', 'f2']);
    expect(ids(activeTasks(tasks))).toEqual(['r1']);
  });

  it('brings a cancelled task back when a later event completes it', () => {
    store().addTask(task('scan-1'));
    store().updateTask('scan-1', { status: 'cancelled' });
    expect(activeTasks(store().tasks)).toEqual([]);
    expect(recentTasks(store().tasks)).toEqual([]);
    store().updateTask('scan-1', { status: 'completed', processed: 12, total: 12 });
    expect(ids(recentTasks(store().tasks))).toEqual(['scan-1']);
  });
});

describe('progressPercent', () => {
  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [10, 10, 100],
    [12, 10, 100],
  ])('%i of %i is %i%%', (processed, total, percent) => {
    expect(progressPercent({ processed, total })).toBe(percent);
  });
});
