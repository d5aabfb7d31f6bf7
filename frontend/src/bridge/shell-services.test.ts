import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DragDropEvent, ShellServices, UpdateProgress } from './services';
import { createShellServices, NOTIFICATIONS } from './shell-services';
import { fakeServicesObject, settle } from './testing';

afterEach(() => vi.restoreAllMocks());

function connected() {
  const shell = fakeServicesObject();
  const connect = vi.fn(() => Promise.resolve(shell.object));
  const { services, call } = createShellServices(connect, { firstRequestId: 1 });
  return { shell, connect, services, call };
}

/** Makes one call, answers it with `answer` and returns what the page got. */
async function roundTrip<T>(run: (services: ShellServices) => Promise<T>, answer: unknown) {
  const { shell, services } = connected();
  const result = run(services);
  await settle();
  const sent = shell.calls[0];
  shell.succeed(sent?.id ?? -1, answer);
  return { sent, value: await result };
}

describe('desktop service calls', () => {
  it.each([
    ['pickFolder', (s: ShellServices) => s.dialog.pickFolder('Select directory'), 'dialog.pickFolder', { title: 'Select directory' }, '/photos', '/photos'],
    ['pickFolder cancelled', (s: ShellServices) => s.dialog.pickFolder('x'), 'dialog.pickFolder', { title: 'x' }, null, null],
    ['confirm', (s: ShellServices) => s.dialog.confirm('Install?', { okLabel: 'Install' }), 'dialog.confirm', { message: 'Install?', okLabel: 'Install' }, true, true],
    ['message', (s: ShellServices) => s.dialog.message('Done', { kind: 'error' }), 'dialog.message', { message: 'Done', kind: 'error' }, null, undefined],
    ['exit with a code', (s: ShellServices) => s.process.exit(3), 'process.exit', { code: 3 }, null, undefined],
    ['exit without', (s: ShellServices) => s.process.exit(), 'process.exit', {}, null, undefined],
    ['stat of nothing', (s: ShellServices) => s.fs.stat('/gone'), 'fs.stat', { path: '/gone' }, null, null],
    ['proofing sign-in', (s: ShellServices) => s.proofing.signIn('ana@example.com', 'pw'), 'proofing.signIn', { email: 'ana@example.com', password: 'pw' }, { email: 'ana@example.com' }, { email: 'ana@example.com' }],
    ['proofing base URL', (s: ShellServices) => s.proofing.setBaseUrl('https://proof.example.com'), 'proofing.setBaseUrl', { url: 'https://proof.example.com' }, null, undefined],
  ] as const)('%s: sends its service and arguments and resolves with the answer', async (_, run, service, args, answer, expected) => {
    const { sent, value } = await roundTrip(run as (s: ShellServices) => Promise<unknown>, answer);
    expect(sent?.service).toBe(service);
    expect(sent?.args).toEqual(args);
    expect(value).toEqual(expected);
  });

  it('rejects with an Error carrying the shell\'s message', async () => {
    const { shell, services } = connected();
    const opening = services.opener.openUrl('file:///etc/passwd');
    await settle();
    shell.fail(shell.calls[0]!.id, 'Refused to open "file:///etc/passwd": only http, https and mailto links are opened');
    await expect(opening).rejects.toThrow(/only http, https and mailto/);
  });

  it('rejects a detailed failure with its fields, so a 401 of the proofing service can be told apart', async () => {
    const { shell, services } = connected();
    const refreshing = services.proofing.signIn('ana@example.com', 'wrong');
    await settle();
    shell.object.answered.fire(shell.calls[0]!.id, false, JSON.stringify({ message: 'Invalid email or password', status: 401 }));
    const error = await refreshing.catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(Error);
    expect(error).toMatchObject({ message: 'Invalid email or password', status: 401 });
  });

  it('keeps answers apart by request id, in whatever order they come', async () => {
    const { shell, services } = connected();
    const first = services.clipboard.readText();
    const second = services.os.platform();
    await settle();
    const [a, b] = shell.calls;
    expect(a!.id).not.toBe(b!.id);
    shell.succeed(b!.id, 'linux');
    shell.succeed(a!.id, 'text');
    shell.succeed(a!.id, 'a second answer is ignored');
    await expect(first).resolves.toBe('text');
    await expect(second).resolves.toBe('linux');
  });

  it('rejects every call when the shell cannot be reached, and tries again on the next call', async () => {
    const shell = fakeServicesObject();
    const connect = vi
      .fn<() => Promise<typeof shell.object>>()
      .mockRejectedValueOnce(new Error('no channel'))
      .mockResolvedValue(shell.object);
    const { services } = createShellServices(connect, { firstRequestId: 1 });
    await expect(services.os.platform()).rejects.toThrow('no channel');
    const again = services.os.platform();
    await settle();
    shell.succeed(shell.calls[0]!.id, 'linux');
    await expect(again).resolves.toBe('linux');
  });
});

describe('notifications', () => {
  it('hands drag-and-drop notifications to every listener until it stops listening', async () => {
    const { shell, services } = connected();
    const seen: DragDropEvent[] = [];
    const other = vi.fn();
    const stop = services.dragDrop.listen((event) => seen.push(event));
    services.dragDrop.listen(other);
    await settle();
    const events: DragDropEvent[] = [
      { type: 'enter', paths: ['/a'], position: { x: 10, y: 20 } },
      { type: 'over', position: { x: 12, y: 22 } },
      { type: 'drop', paths: ['/a'], position: { x: 12, y: 22 } },
      { type: 'leave' },
    ];
    for (const event of events) shell.notify(NOTIFICATIONS.dragDrop, event);
    stop();
    shell.notify(NOTIFICATIONS.dragDrop, { type: 'leave' });
    expect(seen).toEqual(events);
    expect(other).toHaveBeenCalledTimes(5);
  });

  it('reports menu activations by id, and a failing listener does not stop the others', async () => {
    const { shell, services } = connected();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const ids: string[] = [];
    services.menu.onAction(() => {
      throw new Error('broken listener');
    });
    services.menu.onAction((id) => ids.push(id));
    await settle();
    shell.notify(NOTIFICATIONS.menuAction, { id: 'app.preferences' });
    expect(ids).toEqual(['app.preferences']);
  });

  it('passes download progress to the running install only', async () => {
    const { shell, services } = connected();
    const progress: UpdateProgress[] = [];
    const installing = services.updater.downloadAndInstall((step) => progress.push(step));
    await settle();
    shell.notify(NOTIFICATIONS.updateProgress, { downloaded: 10, total: null });
    shell.notify(NOTIFICATIONS.updateProgress, { downloaded: 20, total: 20 });
    shell.succeed(shell.calls[0]!.id);
    await installing;
    shell.notify(NOTIFICATIONS.updateProgress, { downloaded: 99, total: 99 });
    expect(shell.calls[0]?.service).toBe('updater.downloadAndInstall');
    expect(progress).toEqual([
      { downloaded: 10, total: null },
      { downloaded: 20, total: 20 },
    ]);
  });
});

describe('the window closing', () => {
  function deferred() {
    let resolve!: () => void;
    let reject!: (error: Error) => void;
    const promise = new Promise<void>((yes, no) => {
      resolve = yes;
      reject = no;
    });
    return { promise, resolve, reject };
  }
  const asked = (calls: { service: string }[]) => calls.filter((sent) => sent.service === 'window.readyToClose').length;

  it('tells the shell the page is ready once every closing write has settled, a failed one too', async () => {
    const { shell, services } = connected();
    const writes = [deferred(), deferred()];
    services.window.onClosing(() => writes[0]!.promise);
    services.window.onClosing(() => writes[1]!.promise);
    const removed = vi.fn(() => Promise.resolve());
    services.window.onClosing(removed)();
    await settle();
    shell.notify(NOTIFICATIONS.windowClosing, {});
    writes[0]!.resolve();
    await settle();
    expect(asked(shell.calls)).toBe(0);
    writes[1]!.reject(new Error('disk full'));
    await settle();
    expect(asked(shell.calls)).toBe(1);
    expect(removed).not.toHaveBeenCalled();
  });

  it('tells it at once when nothing has to be written', async () => {
    const { shell, services } = connected();
    void services.os.platform();
    await settle();
    shell.notify(NOTIFICATIONS.windowClosing, {});
    await settle();
    expect(asked(shell.calls)).toBe(1);
  });
});
