// A stand-in for the desktop services in unit tests: every call is a vi.fn
// with a harmless default answer, and the menu's action listener can be
// fired by hand.
import { vi } from 'vitest';
import type { ProofingAccountInfo, ShellServices } from '../bridge';

export interface FakeServices extends ShellServices {
  /** Activates the native menu item with `id`, as the shell would. */
  activateMenuItem(id: string): void;
  /** Sends `proofing.accountChanged`, as the shell would. */
  changeProofingAccount(account: ProofingAccountInfo): void;
  /** Tells the launch-folder listeners that more folders wait, as the shell would. */
  announceLaunchFolders(): void;
  /** Tells the card listeners that the cards changed, as the shell would. */
  announceCards(): void;
}

export function fakeServices(): FakeServices {
  const menuHandlers = new Set<(id: string) => void>();
  const accountHandlers = new Set<(account: ProofingAccountInfo) => void>();
  const launchHandlers = new Set<() => void>();
  const cardHandlers = new Set<() => void>();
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
      onClosing: vi.fn(() => () => {}),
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
    cards: {
      list: vi.fn(async () => []),
      eject: vi.fn(async () => {}),
      onChanged: vi.fn((handler: () => void) => {
        cardHandlers.add(handler);
        return () => cardHandlers.delete(handler);
      }),
    },
    launch: {
      takeFolders: vi.fn(async () => []),
      onFolders: vi.fn((handler: () => void) => {
        launchHandlers.add(handler);
        return () => void launchHandlers.delete(handler);
      }),
    },
    proofing: {
      account: vi.fn(async () => ({ baseUrl: 'http://127.0.0.1:8787', email: null, keyring: true })),
      setBaseUrl: vi.fn(async () => {}),
      signIn: vi.fn(async (email: string) => ({ email })),
      signOut: vi.fn(async () => {}),
      onAccountChanged: vi.fn((handler: (account: ProofingAccountInfo) => void) => {
        accountHandlers.add(handler);
        return () => void accountHandlers.delete(handler);
      }),
    },
    activateMenuItem: (id) => menuHandlers.forEach((handler) => handler(id)),
    changeProofingAccount: (account) => accountHandlers.forEach((handler) => handler(account)),
    announceLaunchFolders: () => launchHandlers.forEach((handler) => handler()),
    announceCards: () => cardHandlers.forEach((handler) => handler()),
  };
}
