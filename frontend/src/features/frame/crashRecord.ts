// The crash record written when a view fails to draw, and the texts of the
// emergency-data errors.
import type { ErrorInfo } from 'react';
import type { Invoke } from '../../bridge';
import type { RecoveryError } from '../../records/settings';

export type { RecoveryError };

/** The text of an emergency-data error, for the log and for errors thrown to callers. */
export function recoveryErrorText(error: unknown): string {
  const value = (typeof error === 'object' && error !== null ? error : {}) as Partial<RecoveryError>;
  switch (value.type) {
    case 'FileNotFound':
      return 'File not found';
    case 'ValidationError':
      return `Validation error: ${value.message ?? ''}`;
    case 'DataTooLarge':
      return `Data too large (max ${value.max_bytes ?? ''} bytes)`;
    case 'IoError':
      return `IO error: ${value.message ?? ''}`;
    case 'ParseError':
      return `Parse error: ${value.message ?? ''}`;
    default:
      return 'Unknown error';
  }
}

export interface CrashSetting {
  /** Milliseconds since 1970. */
  now: number;
  url: string;
  userAgent: string;
}

/** The recovery file name and document of a rendering error. */
export function crashRecord(error: unknown, info: Pick<ErrorInfo, 'componentStack'> | null, setting: CrashSetting) {
  const message = error instanceof Error ? error.message : String(error);
  const stack = error instanceof Error && error.stack ? error.stack : 'No stack trace available';
  return {
    filename: `crash-${setting.now}`,
    data: {
      timestamp: setting.now,
      state: { url: setting.url, userAgent: setting.userAgent, timestamp: new Date(setting.now).toISOString() },
      crashInfo: {
        error: message,
        stack,
        ...(info?.componentStack ? { componentStack: info.componentStack } : {}),
      },
      userAgent: setting.userAgent,
      url: setting.url,
    },
  };
}

/**
 * Writes the crash record of `error` with save_emergency_data. Never
 * rejects: a failure to save is logged with the error's text.
 */
export async function saveCrashRecord(
  invoke: Invoke,
  error: unknown,
  info: Pick<ErrorInfo, 'componentStack'> | null,
  setting: CrashSetting = { now: Date.now(), url: location.href, userAgent: navigator.userAgent },
): Promise<void> {
  const record = crashRecord(error, info, setting);
  try {
    await invoke('save_emergency_data', record);
  } catch (saveError) {
    console.error(`Cannot save the crash record: ${recoveryErrorText(saveError)}`, saveError);
  }
}
