// The desktop services the page uses directly, besides commands and events.
// The shell provides them over the bridge; tests provide fakes of this shape.
import type { Unlisten } from './messaging';

/** A position in physical pixels of the window's web view. */
export interface PhysicalPosition {
  x: number;
  y: number;
}

/** Drag-and-drop notifications of the window, in the order they happen. */
export type DragDropEvent =
  | { type: 'enter'; paths: string[]; position: PhysicalPosition }
  | { type: 'over'; position: PhysicalPosition }
  | { type: 'drop'; paths: string[]; position: PhysicalPosition }
  | { type: 'leave' };

/** One entry of the native application menu. */
export type MenuItem =
  | { kind: 'action'; id: string; label: string; accelerator?: string; enabled?: boolean }
  | { kind: 'separator' }
  | { kind: 'standard'; role: 'hide' | 'hideOthers' | 'showAll' | 'quit'; label: string }
  | { kind: 'submenu'; label: string; items: MenuItem[] };

/** The whole native menu bar: its top-level submenus in order. */
export interface MenuDescription {
  submenus: { label: string; items: MenuItem[] }[];
}

export interface UpdateInfo {
  version: string;
  notes: string | null;
}

export interface UpdateProgress {
  downloaded: number;
  /** Total bytes when known. */
  total: number | null;
}

export interface FileStatus {
  isFile: boolean;
  isDirectory: boolean;
  size: number;
  /** Last modification, milliseconds since 1970. */
  modifiedMs: number;
}

/** The sign-in to the proofing service as the shell keeps it. */
export interface ProofingAccountInfo {
  /** The service's base URL, without a trailing "/". */
  baseUrl: string;
  /** The signed-in e-mail, or null when nobody is signed in. */
  email: string | null;
  /** False when no desktop keyring is reachable: a sign-in then lasts until the app quits. */
  keyring: boolean;
}

export interface ShellServices {
  dialog: {
    /** Folder picker: directories only, one choice. Null when cancelled. */
    pickFolder(title: string): Promise<string | null>;
    /** Yes/no question; true for yes. */
    confirm(message: string, options?: { title?: string; okLabel?: string; cancelLabel?: string }): Promise<boolean>;
    /** A message box with one button. */
    message(message: string, options?: { title?: string; kind?: 'info' | 'warning' | 'error' }): Promise<void>;
  };
  clipboard: {
    writeText(text: string): Promise<void>;
    readText(): Promise<string>;
  };
  opener: {
    /** Opens an http, https or mailto link with the system handler; other schemes are refused. */
    openUrl(url: string): Promise<void>;
  };
  os: {
    /** The system locale as a BCP 47 tag ("zh-CN"), or null when unknown. */
    locale(): Promise<string | null>;
    /** "linux", "windows" or "macos". */
    platform(): Promise<string>;
  };
  window: {
    minimize(): Promise<void>;
    toggleMaximize(): Promise<void>;
    isMaximized(): Promise<boolean>;
    close(): Promise<void>;
    /** Starts moving the window with the pointer (called on mouse down in a drag region). */
    startDragging(): Promise<void>;
    /**
     * Runs `write` when the window is about to close. The shell closes it
     * once every such write has settled, or after its own time limit.
     */
    onClosing(write: () => Promise<void>): Unlisten;
  };
  process: {
    exit(code?: number): Promise<void>;
    relaunch(): Promise<void>;
  };
  fs: {
    /** The path's status, or null when nothing is there. */
    stat(path: string): Promise<FileStatus | null>;
  };
  dragDrop: {
    listen(handler: (event: DragDropEvent) => void): Unlisten;
  };
  menu: {
    /** Replaces the native menu; rejects when it cannot be built. */
    set(menu: MenuDescription): Promise<void>;
    /** Called with the id of an activated action item. */
    onAction(handler: (id: string) => void): Unlisten;
  };
  updater: {
    /** The available update, or null when up to date; rejects when the check fails. */
    check(): Promise<UpdateInfo | null>;
    /** Downloads, verifies and installs the update found by the last check. */
    downloadAndInstall(onProgress: (progress: UpdateProgress) => void): Promise<void>;
    /** True when the app was installed from its package: the package manager updates it. */
    packageManaged(): Promise<boolean>;
  };
  /** Cards (removable volumes) mounted below the media folders. */
  cards: {
    /** The cards mounted now. */
    list(): Promise<MountedCard[]>;
    /** Unmounts the card at `path` (and powers its reader off where the system can). */
    eject(path: string): Promise<void>;
    /** Called whenever a card was mounted or went away. */
    onChanged(handler: () => void): Unlisten;
  };
  launch: {
    /** The folders the app was asked to open (command line, later launches) not yet taken; each is given once. */
    takeFolders(): Promise<string[]>;
    /** Called whenever more folders wait for `takeFolders`. */
    onFolders(handler: () => void): Unlisten;
  };
  /**
   * The sign-in to the proofing service; the shell keeps its tokens. A
   * failure that comes from the service carries its HTTP `status` (0 when
   * the service could not be reached).
   */
  proofing: {
    account(): Promise<ProofingAccountInfo>;
    /** http or https, no path beyond "/", plain http only for this machine; a change signs out. */
    setBaseUrl(url: string): Promise<void>;
    signIn(email: string, password: string): Promise<{ email: string }>;
    signOut(): Promise<void>;
    /** Called after every sign-in, sign-out and base URL change. */
    onAccountChanged(handler: (account: ProofingAccountInfo) => void): Unlisten;
  };
}

/** A card mounted below a media folder. */
export interface MountedCard {
  /** Its mount point. */
  path: string;
  /** The volume label (the mount point's last part). */
  label: string;
  device: string;
}
