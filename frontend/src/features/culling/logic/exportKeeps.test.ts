import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createStrings } from '../../../i18n/setup';
import { useTaskStore } from '../../../stores/tasks';
import { fakeServices } from '../../../testing/fakeServices';
import { exportKeeps, type ExportDeps, type ToastOptions } from './exportKeeps';

type Handler = (payload: unknown) => void;

/** Deps whose export copies `copied` files after announcing `alreadyThere` in its completion event. */
function setUp(
  copied: number,
  alreadyThere: number | undefined,
  reveal: () => Promise<unknown> = async () => null,
  failures: Record<string, unknown> = {},
) {
  const handlers = new Map<string, Set<Handler>>();
  const services = fakeServices();
  vi.mocked(services.dialog.pickFolder).mockResolvedValue('/out/keeps');
  const invoke = vi.fn(async (command: string) => {
    if (command === 'reveal_in_file_manager') return reveal();
    for (const handler of handlers.get('export://completed') ?? [])
      handler({ folder_id: 'other', already_there: 99 });
    for (const handler of handlers.get('export://completed') ?? [])
      handler({ folder_id: 'f1', copied, ...(alreadyThere === undefined ? {} : { already_there: alreadyThere }), ...failures });
    return copied;
  });
  const deps: ExportDeps = {
    invoke: invoke as unknown as ExportDeps['invoke'],
    listen: (event, handler) => {
      const set = handlers.get(event) ?? new Set();
      set.add(handler as Handler);
      handlers.set(event, set);
      return () => set.delete(handler as Handler);
    },
    services,
    tasks: () => useTaskStore.getState(),
    toast: { success: vi.fn(), error: vi.fn() },
    t: createStrings('en').t,
  };
  return { deps, invoke, listeners: () => handlers.get('export://completed')?.size ?? 0 };
}

const successOf = (deps: ExportDeps) => vi.mocked(deps.toast.success).mock.calls[0] as [string, ToastOptions];

beforeEach(() => useTaskStore.setState({ tasks: [] }));

describe('the keep export toast', () => {
  it.each([
    [3, 0, 'Copied to /out/keeps'],
    [1, 2, 'Copied to /out/keeps · 2 files were already there'],
    [0, 1, 'Copied to /out/keeps · 1 file was already there'],
    [2, undefined, 'Copied to /out/keeps'],
  ])('after %i copied and %s already there says where they went: %s', async (copied, alreadyThere, description) => {
    const { deps, listeners } = setUp(copied, alreadyThere);
    await exportKeeps('f1', deps);
    const [title, options] = successOf(deps);
    expect(title).toBe(`Export complete: ${copied} ${copied === 1 ? 'file' : 'files'}`);
    expect(options.description).toBe(description);
    expect(options.action?.label).toBe('Open folder');
    expect(listeners()).toBe(0);
  });

  it('names the copies saved under a "_copy" name', async () => {
    const { deps } = setUp(3, 1, undefined, { renamed: 2 });
    await exportKeeps('f1', deps);
    expect(successOf(deps)[1].description).toBe(
      'Copied to /out/keeps · 1 file was already there · 2 saved as “…_copy”: different files of those names were there',
    );
  });

  it('"Open folder" reveals the destination, and tells when that fails', async () => {
    const ok = setUp(1, 0);
    await exportKeeps('f1', ok.deps);
    successOf(ok.deps)[1].action!.onClick();
    await vi.waitFor(() => expect(ok.invoke).toHaveBeenCalledWith('reveal_in_file_manager', { path: '/out/keeps' }));
    expect(ok.deps.toast.error).not.toHaveBeenCalled();

    const failing = setUp(1, 0, async () => {
      throw 'no file manager';
    });
    await exportKeeps('f1', failing.deps);
    successOf(failing.deps)[1].action!.onClick();
    await vi.waitFor(() => expect(failing.deps.toast.error).toHaveBeenCalledWith('Failed to open folder', 'no file manager'));
  });
});

describe('a keep export with copies that failed', () => {
  it('fails the task with its files and names how many and why in an error toast', async () => {
    const files = [
      { file_name: 'B.CR3', error: 'No space left on device' },
      { file_name: 'C.CR3', error: 'No space left on device' },
    ];
    const { deps } = setUp(2, 0, undefined, {
      failed_count: 23,
      first_error: 'B.CR3: No space left on device',
      failed_files: files,
    });
    await exportKeeps('f1', deps);
    expect(deps.toast.success).not.toHaveBeenCalled();
    expect(deps.toast.error).toHaveBeenCalledWith('23 files could not be copied', 'B.CR3: No space left on device');
    const [task] = useTaskStore.getState().tasks;
    expect(task).toMatchObject({
      status: 'failed',
      processed: 2,
      error: '23 files could not be copied: B.CR3: No space left on device',
      failures: files,
    });
  });

  it('an export the core refuses (a card not mounted) is an error, not "Export complete: 0 files"', async () => {
    const { deps, invoke } = setUp(0, 0);
    invoke.mockImplementationOnce(async () => {
      throw 'No keep photos found in /media/card: is the card or drive connected?';
    });
    await exportKeeps('f1', deps);
    expect(deps.toast.success).not.toHaveBeenCalled();
    expect(deps.toast.error).toHaveBeenCalledWith(
      'Export failed',
      'No keep photos found in /media/card: is the card or drive connected?',
    );
    expect(useTaskStore.getState().tasks[0]?.status).toBe('failed');
  });
});
