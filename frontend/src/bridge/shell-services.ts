// The desktop services over the shell's "services" object: each call gets a
// request id and its answer comes back through `answered`; notifications
// (drag and drop, menu activations, update progress) fan out to listeners.
import type { Unlisten } from './messaging';
import type {
  DragDropEvent,
  FileStatus,
  MenuDescription,
  MountedCard,
  ProofingAccountInfo,
  ShellServices,
  UpdateInfo,
  UpdateProgress,
} from './services';
import { connectOnce, createFanOut, createRequests, randomRequestId } from './messaging';
import type { ServicesObject } from './shell';

/** The notifications the shell sends, by name. */
export const NOTIFICATIONS = {
  dragDrop: 'dragDrop',
  menuAction: 'menu.action',
  updateProgress: 'updater.progress',
  windowClosing: 'window.closing',
  proofingAccountChanged: 'proofing.accountChanged',
  launchFolders: 'launch.folders',
  cardsChanged: 'cards.changed',
} as const;

export interface ShellServicesOptions {
  /**
   * The first request id. Random by default, so that an answer meant for
   * the page before a reload cannot settle a request of the page after it.
   */
  firstRequestId?: number;
}

export interface ShellServicesConnection {
  services: ShellServices;
  /**
   * Calls a desktop service by name ("clipboard.readText"); resolves with
   * its answer, rejects with an Error carrying the shell's message.
   */
  call<T>(service: string, args?: object): Promise<T>;
}

/** The Error of a failed call: the shell's message, with the fields of a detailed failure (e.g. `status`). */
function failure(value: unknown, text: string): Error {
  if (typeof value === 'string') return new Error(value);
  if (typeof value === 'object' && value !== null && typeof (value as { message?: unknown }).message === 'string') {
    const { message, ...details } = value as { message: string };
    return Object.assign(new Error(message), details);
  }
  return new Error(text);
}

/** Builds the services over whatever `connect` yields; connected on first use, retried after a failure. */
export function createShellServices(
  connect: () => Promise<ServicesObject>,
  { firstRequestId = randomRequestId() }: ShellServicesOptions = {},
): ShellServicesConnection {
  const notifications = createFanOut('notification');
  const requests = createRequests(
    () => connected(),
    (object: ServicesObject, id, service, argsJson) => object.call(id, service, argsJson),
    firstRequestId,
  );

  function onAnswer(id: number, ok: boolean, text: string): void {
    const request = requests.take(id);
    if (!request) return;
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch (error) {
      request.reject(new Error(`Unreadable answer from the shell: ${String(error)}`));
      return;
    }
    if (ok) request.resolve(value);
    else request.reject(failure(value, text));
  }

  const connected = connectOnce(connect, (object) => {
    object.answered.connect(onAnswer);
    object.notified.connect(notifications.dispatch);
  });

  function call<T>(service: string, args: object = {}): Promise<T> {
    return requests.send<T>(service, args);
  }

  function subscribe<T>(name: string, handler: (payload: T) => void): Unlisten {
    const unlisten = notifications.add(name, handler);
    connected().catch((error: unknown) => console.error(`Cannot listen to ${name}:`, error));
    return unlisten;
  }

  const none = () => undefined;

  // The page's last writes before the window closes: the shell hears back
  // once all of them have settled, also when there are none.
  const closingWrites = new Set<() => Promise<void>>();
  notifications.add(NOTIFICATIONS.windowClosing, () => {
    const ready = () =>
      call<unknown>('window.readyToClose').catch((error: unknown) =>
        console.error('Cannot tell the shell that the page is ready to close:', error),
      );
    void Promise.allSettled([...closingWrites].map((write) => write())).then(ready);
  });
  function onClosing(write: () => Promise<void>): Unlisten {
    const entry = () => write();
    closingWrites.add(entry);
    connected().catch((error: unknown) => console.error('Cannot listen to the window closing:', error));
    return () => void closingWrites.delete(entry);
  }

  const services: ShellServices = {
    dialog: {
      pickFolder: (title) => call<string | null>('dialog.pickFolder', { title }),
      confirm: (message, options = {}) => call<boolean>('dialog.confirm', { message, ...options }),
      message: (message, options = {}) => call<unknown>('dialog.message', { message, ...options }).then(none),
    },
    clipboard: {
      writeText: (text) => call<unknown>('clipboard.writeText', { text }).then(none),
      readText: () => call<string>('clipboard.readText'),
    },
    opener: {
      openUrl: (url) => call<unknown>('opener.openUrl', { url }).then(none),
    },
    os: {
      locale: () => call<string | null>('os.locale'),
      platform: () => call<string>('os.platform'),
    },
    window: {
      minimize: () => call<unknown>('window.minimize').then(none),
      toggleMaximize: () => call<unknown>('window.toggleMaximize').then(none),
      isMaximized: () => call<boolean>('window.isMaximized'),
      close: () => call<unknown>('window.close').then(none),
      startDragging: () => call<unknown>('window.startDragging').then(none),
      onClosing,
    },
    process: {
      exit: (code) => call<unknown>('process.exit', code === undefined ? {} : { code }).then(none),
      relaunch: () => call<unknown>('process.relaunch').then(none),
    },
    fs: {
      stat: (path) => call<FileStatus | null>('fs.stat', { path }),
    },
    dragDrop: {
      listen: (handler) => subscribe<DragDropEvent>(NOTIFICATIONS.dragDrop, handler),
    },
    menu: {
      set: (menu: MenuDescription) => call<unknown>('menu.set', { menu }).then(none),
      onAction: (handler) => subscribe<{ id: string }>(NOTIFICATIONS.menuAction, ({ id }) => handler(id)),
    },
    updater: {
      check: () => call<UpdateInfo | null>('updater.check'),
      downloadAndInstall: (onProgress) => {
        const stop = subscribe<UpdateProgress>(NOTIFICATIONS.updateProgress, onProgress);
        const done = call<unknown>('updater.downloadAndInstall').then(none);
        done.then(stop, stop);
        return done;
      },
      packageManaged: () => call<boolean>('updater.packageManaged'),
    },
    cards: {
      list: () => call<MountedCard[]>('cards.list'),
      eject: (path) => call<unknown>('cards.eject', { path }).then(none),
      onChanged: (handler) => subscribe<unknown>(NOTIFICATIONS.cardsChanged, () => handler()),
    },
    launch: {
      takeFolders: () => call<string[]>('launch.takeFolders'),
      onFolders: (handler) => subscribe<unknown>(NOTIFICATIONS.launchFolders, () => handler()),
    },
    proofing: {
      account: () => call<ProofingAccountInfo>('proofing.account'),
      setBaseUrl: (url) => call<unknown>('proofing.setBaseUrl', { url }).then(none),
      signIn: (email, password) => call<{ email: string }>('proofing.signIn', { email, password }),
      signOut: () => call<unknown>('proofing.signOut').then(none),
      onAccountChanged: (handler) => subscribe<ProofingAccountInfo>(NOTIFICATIONS.proofingAccountChanged, handler),
    },
  };

  return { services, call };
}
