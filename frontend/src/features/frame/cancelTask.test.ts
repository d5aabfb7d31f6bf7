import { beforeEach, describe, expect, it } from 'vitest';
import { useTaskStore, type Task } from '../../stores/tasks';
import { fakeBackend } from '../../testing/fakeBackend';
import { cancelTask } from './cancelTask';

const task = (id: string, kind: Task['kind']): Task => ({ id, kind, title: '', status: 'running', processed: 0, total: 0 });

beforeEach(() => useTaskStore.setState({ tasks: [] }));

describe('cancelling a task', () => {
  it.each([
    ['scan', [{ folderId: 'f1' }]],
    ['export', []],
  ] as const)('a %s task is marked cancelled; only a scan is stopped in the back end', (kind, sent) => {
    const backend = fakeBackend();
    backend.on('cancel_folder_scan', () => null);
    useTaskStore.getState().addTask(task('f1', kind));
    cancelTask(task('f1', kind), backend.invoke);
    expect(useTaskStore.getState().tasks[0]?.status).toBe('cancelled');
    expect(backend.callsOf('cancel_folder_scan')).toEqual(sent);
  });
});
