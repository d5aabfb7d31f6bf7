// Desktop services for a page outside the desktop shell (or before the shell
// offers them): every call rejects, every listener hears nothing.
import type { ShellServices } from './services';

function unavailable(): Promise<never> {
  return Promise.reject(new Error('This desktop service is not available'));
}

const noListener = () => () => {};

export const unavailableServices: ShellServices = {
  dialog: { pickFolder: unavailable, confirm: unavailable, message: unavailable },
  clipboard: { writeText: unavailable, readText: unavailable },
  opener: { openUrl: unavailable },
  os: { locale: unavailable, platform: unavailable },
  window: {
    minimize: unavailable,
    toggleMaximize: unavailable,
    isMaximized: unavailable,
    close: unavailable,
    startDragging: unavailable,
    onClosing: noListener,
  },
  process: { exit: unavailable, relaunch: unavailable },
  fs: { stat: unavailable },
  dragDrop: { listen: noListener },
  menu: { set: unavailable, onAction: noListener },
  updater: { check: unavailable, downloadAndInstall: unavailable, packageManaged: unavailable },
  cards: { list: unavailable, eject: unavailable, onChanged: noListener },
  launch: { takeFolders: unavailable, onFolders: noListener },
  proofing: {
    account: unavailable,
    setBaseUrl: unavailable,
    signIn: unavailable,
    signOut: unavailable,
    onAccountChanged: noListener,
  },
};
