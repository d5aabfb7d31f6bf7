import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { useTaskStore, type Task } from '../../stores/tasks';
import { UI_START, useUiStore } from '../../stores/ui';
import { renderWithProviders } from '../../testing/render';
import { TopMenuBar } from './TopMenuBar';

function task(id: string, fields: Partial<Task> = {}): Task {
  return { id, kind: 'scan', title: '', status: 'running', processed: 0, total: 0, ...fields };
}

beforeEach(() => {
  useTaskStore.setState({ tasks: [] });
  useUiStore.setState(UI_START);
});

function openTaskCenter() {
  fireEvent.click(screen.getByTestId('task-center-button'));
  return screen.getByTestId('task-center');
}

describe('the task center', () => {
  it('says "No tasks" when the store is empty, and shows no badge', () => {
    renderWithProviders(<TopMenuBar />);
    expect(screen.queryByTestId('task-badge')).toBeNull();
    expect(within(openTaskCenter()).getByText('No tasks')).toBeTruthy();
  });

  it('counts running tasks on the badge and lists them with their progress', () => {
    useTaskStore.setState({
      tasks: [
        task('f1', { processed: 3, total: 0, currentFile: 'IMG_0003.CR3' }),
        task('preview-f1', { kind: 'preview', processed: 25, total: 100 }),
        task('export-f1', { kind: 'export', title: 'Export keeps', status: 'completed', processed: 4, total: 4 }),
      ],
    });
    renderWithProviders(<TopMenuBar />);
    expect(screen.getByTestId('task-badge').textContent).toBe('2');
    const center = openTaskCenter();
    expect(within(center).getByText('Active (2)')).toBeTruthy();
    const rows = within(center).getAllByTestId('active-task');
    expect(rows.map((row) => within(row).getByTestId('task-count').textContent)).toEqual(['3 / ?', '25 / 100']);
    expect(rows.map((row) => within(row).getByRole('progressbar').style.width)).toEqual(['0%', '25%']);
    // A task without a title shows the label of its kind.
    expect(within(rows[0]!).getByText('Scan')).toBeTruthy();
    expect(within(rows[0]!).getByText('IMG_0003.CR3')).toBeTruthy();
    expect(within(rows[1]!).getByText('Preview')).toBeTruthy();
    const recent = within(center).getAllByTestId('recent-task');
    expect(recent.map((row) => row.textContent)).toEqual(['Export keeps']);
  });

  it('keeps the bar shown while it is open', () => {
    renderWithProviders(<TopMenuBar />);
    openTaskCenter();
    fireEvent.pointerLeave(screen.getByTestId('top-menu-bar'));
    expect(screen.getByTestId('top-menu-bar').dataset.visible).toBe('true');
  });

  it('lists the five newest finished tasks, newest first, with the error of a failed one', () => {
    useTaskStore.setState({
      tasks: ['a', 'b', 'c', 'd', 'e', 'f'].map((id, index) =>
        task(id, {
          title: `Task ${id}`,
          status: index === 4 ? 'failed' : 'completed',
          error: index === 4 ? 'Destination is read-only' : undefined,
        }),
      ),
    });
    renderWithProviders(<TopMenuBar />);
    const recent = within(openTaskCenter()).getAllByTestId('recent-task');
    expect(recent.map((row) => within(row).getByText(/^Task /).textContent)).toEqual([
      'Task f',
      'Task e',
      'Task d',
      'Task c',
      'Task b',
    ]);
    expect(within(recent[1]!).getByText('Destination is read-only')).toBeTruthy();
  });

  it('lists the files a failed copy could not copy, each with why', () => {
    useTaskStore.setState({
      tasks: [
        task('export-f1', {
          kind: 'export',
          status: 'failed',
          error: '2 files could not be copied: B.CR3: No space left on device',
          failures: [
            { file_name: 'B.CR3', error: 'No space left on device' },
            { file_name: 'C.CR3', error: 'File not found: /card/C.CR3' },
          ],
        }),
      ],
    });
    renderWithProviders(<TopMenuBar />);
    const files = within(openTaskCenter()).getByTestId('failed-files');
    expect([...files.querySelectorAll('li')].map((row) => row.textContent)).toEqual([
      'B.CR3: No space left on device',
      'C.CR3: File not found: /card/C.CR3',
    ]);
  });

  it('cancels a running task without removing it, and dismisses a finished one', () => {
    useTaskStore.setState({ tasks: [task('f1'), task('f2', { status: 'completed', title: 'Done' })] });
    renderWithProviders(<TopMenuBar />);
    const center = openTaskCenter();
    fireEvent.click(within(within(center).getByTestId('active-task')).getByRole('button', { name: 'Cancel' }));
    expect(useTaskStore.getState().tasks.map((t) => [t.id, t.status])).toEqual([
      ['f1', 'cancelled'],
      ['f2', 'completed'],
    ]);
    expect(within(center).getByText('Active (0)')).toBeTruthy();
    fireEvent.click(within(within(center).getByTestId('recent-task')).getByRole('button', { name: 'Dismiss' }));
    expect(useTaskStore.getState().tasks.map((t) => t.id)).toEqual(['f1']);
    // The cancelled task is in neither section, but the list is not empty.
    expect(within(center).queryByText('No tasks')).toBeNull();
    expect(within(center).queryAllByTestId('active-task')).toEqual([]);
    expect(within(center).queryAllByTestId('recent-task')).toEqual([]);
  });

  it('redraws in Chinese after a language change', async () => {
    useTaskStore.setState({ tasks: [task('f1')] });
    const { strings } = renderWithProviders(<TopMenuBar />);
    const center = openTaskCenter();
    await act(() => strings.changeLanguage('zh'));
    expect(within(center).getByText('任务中心')).toBeTruthy();
    expect(within(center).getByText('进行中 (1)')).toBeTruthy();
    expect(within(center).getByText('扫描')).toBeTruthy();
  });
});
