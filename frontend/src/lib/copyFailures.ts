// How the page tells of copies that failed: the task that failed with its
// files, and the toast that names how many and why.
import type { CopyFailure } from '../records/workflows';

/** The string lookup the texts are made with. */
type Translate = (key: string, values: Record<string, unknown>) => string;

/** What an export or copy reported of its failures. */
export interface CopyFailureReport {
  failed: number;
  firstError?: string | null;
  files?: readonly CopyFailure[];
}

/** What a failed copying task is updated with. */
export interface FailedCopyTask {
  status: 'failed';
  error: string;
  failures: CopyFailure[];
}

/** The failed task's fields: its error names how many and the first reason; the files are listed. */
export function failedCopyTask(report: CopyFailureReport, t: Translate): FailedCopyTask {
  return {
    status: 'failed',
    error: t('task.copiesFailed', { count: report.failed, reason: report.firstError ?? '' }),
    failures: [...(report.files ?? [])],
  };
}

/** The error toast: how many failed as its title, the first reason as its text. */
export function failedCopyToast(report: CopyFailureReport, t: Translate): { title: string; description: string } {
  return { title: t('toast.error.copiesFailed', { count: report.failed }), description: report.firstError ?? '' };
}
