// The desktop services over the shell's "services" object: each call gets a
// request id and its answer comes back through `answered`; notifications
// (drag and drop, menu activations, update progress) fan out to listeners.
import type { Unlisten } from './client';
import type {
  DragDropEvent,
  FileStatus,
  MenuDescription,
  ShellServices,
  UpdateInfo,
  UpdateProgress,
} from './services';
import { loadShellBytes, type ServicesObject } from './shell';

/** The notifications the shell sends, by name. */
export const NOTIFICATIONS = {
  dragDrop: 'dragDrop',
  menuAction: 'menu.action',
  updateProgress: 'updater.progress',
} as const;

export interface ShellServicesOptions {
  /** Reads the bytes of a file the shell hands over by URL. */
  loadBytes?: (url: string) => Promise<Uint8Array>;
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

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

const MAX_REQUEST_ID = 0x7fffffff;

function randomRequestId(): number {
  return 1 + Math.floor(Math.random() * (MAX_REQUEST_ID / 2));
}

/** Builds the services over whatever `connect` yields; connected on first use, retried after a failure. */
export function createShellServices(
  connect: () => Promise<ServicesObject>,
  { loadBytes = loadShellBytes, firstRequestId = randomRequestId() }: ShellServicesOptions = {},
): ShellServicesConnection {
  const pending = new Map<number, Pending>();
  const listeners = new Map<string, Set<{ handler: (payload: unknown) => void }>>();
  let nextId = firstRequestId;
  let connection: Promise<ServicesObject> | null = null;

  function onAnswer(id: number, ok: boolean, text: string): void {
    const request = pending.get(id);
    if (!request) return;
    pending.delete(id);
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch (error) {
      request.reject(new Error(`Unreadable answer from the shell: ${String(error)}`));
      return;
    }
    if (ok) request.resolve(value);
    else request.reject(new Error(typeof value === 'string' ? value : text));
  }

  function onNotification(name: string, text: string): void {
    const registered = listeners.get(name);
    if (!registered || registered.size === 0) return;
    let payload: unknown;
    try {
      payload = JSON.parse(text);
    } catch (error) {
      console.error(`Unreadable notification ${name}:`, error);
      return;
    }
    for (const entry of [...registered]) {
      if (!registered.has(entry)) continue;
      try {
        entry.handler(payload);
      } catch (error) {
        console.error(`Listener of ${name} failed:`, error);
      }
    }
  }

  function connected(): Promise<ServicesObject> {
    if (!connection) {
      connection = connect().then(
        (object) => {
          object.answered.connect(onAnswer);
          object.notified.connect(onNotification);
          return object;
        },
        (error: unknown) => {
          connection = null;
          throw error;
        },
      );
    }
    return connection;
  }

  function call<T>(service: string, args: object = {}): Promise<T> {
    let argsJson: string;
    try {
      argsJson = JSON.stringify(args);
    } catch (error) {
      return Promise.reject(new Error(`Cannot send the arguments of ${service}: ${String(error)}`));
    }
    const id = nextId;
    nextId = nextId >= MAX_REQUEST_ID ? 1 : nextId + 1;
    return new Promise<T>((resolve, reject) => {
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      connected().then(
        (object) => object.call(id, service, argsJson),
        (error: unknown) => {
          pending.delete(id);
          reject(error);
        },
      );
    });
  }

  function subscribe<T>(name: string, handler: (payload: T) => void): Unlisten {
    let registered = listeners.get(name);
    if (!registered) {
      registered = new Set();
      listeners.set(name, registered);
    }
    const entry = { handler: handler as (payload: unknown) => void };
    registered.add(entry);
    connected().catch((error: unknown) => console.error(`Cannot listen to ${name}:`, error));
    return () => {
      registered.delete(entry);
    };
  }

  const none = () => undefined;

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
    },
    process: {
      exit: (code) => call<unknown>('process.exit', code === undefined ? {} : { code }).then(none),
      relaunch: () => call<unknown>('process.relaunch').then(none),
    },
    fs: {
      readFile: (path) => call<{ url: string }>('fs.readFile', { path }).then(({ url }) => loadBytes(url)),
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
    },
  };

  return { services, call };
}
