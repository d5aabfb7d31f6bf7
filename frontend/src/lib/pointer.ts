// Whether the window is used with a finger, so hints name the gesture in use.

/** True when the main pointer is coarse (a touch screen); false when the web view cannot say. */
export const touchFirst = (): boolean => window.matchMedia?.('(pointer: coarse)')?.matches ?? false;
