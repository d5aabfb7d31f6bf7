// A stand-in for the desktop services in unit tests: every call is a vi.fn
// with a harmless default answer, and the menu's action listener can be
// fired by hand.
import { vi } from 'vitest';
import type { ShellServices } from '../bridge';

export interface FakeServices extends ShellServices {
  /** Activates the native menu item with `id`, as the shell would. */
  activateMenuItem(id: string): void;
  /** Tells the launch-folder listeners that more folders wait, as the shell would. */
  announceLaunchFolders(): void;
}

export function fakeServices(): FakeServices {
  const menuHandlers = new Set<(id: string) => void>();
  const launchHandlers = new Set<() => void>();
  return {
    dialog: {
      pickFolder: vi.fn(async () => null),
      confirm: vi.fn(async () => false),
      message: vi.fn(async () => {}),
    },
    clipboard: { writeText: vi.fn(async () => {}), readText: vi.fn(async () => '') },
    opener: { openUrl: vi.fn(async () => {}) },
    os: { locale: vi.fn(async () => 'en-US'), platform: vi.fn(async () => 'linux') },
    window: {
      minimize: vi.fn(async () => {}),
      toggleMaximize: vi.fn(async () => {}),
      isMaximized: vi.fn(async () => false),
      close: vi.fn(async () => {}),
      startDragging: vi.fn(async () => {}),
    },
    process: { exit: vi.fn(async () => {}), relaunch: vi.fn(async () => {}) },
    fs: { stat: vi.fn(async () => null) },
    dragDrop: { listen: vi.fn(() => () => {}) },
    menu: {
      set: vi.fn(async () => {}),
      onAction: vi.fn((handler: (id: string) => void) => {
        menuHandlers.add(handler);
        return () => void menuHandlers.delete(handler);
      }),
    },
    updater: {
      check: vi.fn(async () => null),
      downloadAndInstall: vi.fn(async () => {}),
      packageManaged: vi.fn(async () => false),
    },
    launch: {
      takeFolders: vi.fn(async () => []),
      onFolders: vi.fn((handler: () => void) => {
        launchHandlers.add(handler);
        return () => void launchHandlers.delete(handler);
      }),
    },
    activateMenuItem: (id) => menuHandlers.forEach((handler) => handler(id)),
    announceLaunchFolders: () => launchHandlers.forEach((handler) => handler()),
  };
}
