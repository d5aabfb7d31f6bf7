import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { crashRecord, recoveryErrorText, saveCrashRecord } from './crashRecord';
import { ErrorGuard } from './ErrorGuard';

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => errors.mockRestore());

const SETTING = { now: 1767225600123, url: 'app://localhost/', userAgent: 'QtWebEngine/6.4.2 Chrome/102' };

describe('the crash record', () => {
  it('is named after the time and holds the error, the page and the failing view', () => {
    const error = new Error('cannot read properties of undefined');
    error.stack = 'Error: cannot read properties of undefined\n    at Viewer';
    expect(crashRecord(error, { componentStack: '\n    at Viewer\n    at MainLayout' }, SETTING)).toEqual({
      filename: 'crash-1767225600123',
      data: {
        timestamp: 1767225600123,
        state: { url: 'app://localhost/', userAgent: SETTING.userAgent, timestamp: '2026-01-01T00:00:00.123Z' },
        crashInfo: {
          error: 'cannot read properties of undefined',
          stack: 'Error: cannot read properties of undefined\n    at Viewer',
          componentStack: '\n    at Viewer\n    at MainLayout',
        },
        userAgent: SETTING.userAgent,
        url: 'app://localhost/',
      },
    });
  });

  it('says so when there is no stack trace, and takes thrown non-errors as text', () => {
    const { crashInfo } = crashRecord('plain text thrown', null, SETTING).data;
    expect(crashInfo).toEqual({ error: 'plain text thrown', stack: 'No stack trace available' });
  });

  it.each([
    [{ type: 'FileNotFound' }, 'File not found'],
    [{ type: 'ValidationError', message: 'Invalid filename' }, 'Validation error: Invalid filename'],
    [{ type: 'DataTooLarge', max_bytes: 10485760 }, 'Data too large (max 10485760 bytes)'],
    [{ type: 'IoError', message: 'No space left on device' }, 'IO error: No space left on device'],
    [{ type: 'ParseError', message: 'expected value' }, 'Parse error: expected value'],
    [{ type: 'Mystery' }, 'Unknown error'],
    ['Command not available yet: save_emergency_data', 'Unknown error'],
  ])('turns the error %o into "%s"', (error, text) => {
    expect(recoveryErrorText(error)).toBe(text);
  });

  it('logs a record that cannot be saved and does not reject', async () => {
    const invoke = vi.fn().mockRejectedValue({ type: 'IoError', message: 'read-only file system' });
    await expect(saveCrashRecord(invoke, new Error('x'), null, SETTING)).resolves.toBeUndefined();
    expect(invoke).toHaveBeenCalledWith('save_emergency_data', expect.objectContaining({ filename: 'crash-1767225600123' }));
    expect(errors).toHaveBeenCalledWith('Cannot save the crash record: IO error: read-only file system', expect.anything());
  });
});

describe('the error guard', () => {
  let broken = true;
  function Fragile() {
    if (broken) throw new Error('the viewer broke');
    return <p>All good</p>;
  }

  it('records the crash and shows the error screen instead of the interface', () => {
    broken = true;
    const recordCrash = vi.fn(async () => {});
    render(
      <ErrorGuard recordCrash={recordCrash}>
        <Fragile />
      </ErrorGuard>,
    );
    expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeTruthy();
    expect(
      screen.getByText('The application encountered an unexpected error. Your data has been saved automatically.'),
    ).toBeTruthy();
    expect(recordCrash).toHaveBeenCalledTimes(1);
    const [error, info] = recordCrash.mock.calls[0] as unknown as [Error, { componentStack: string }];
    expect(error.message).toBe('the viewer broke');
    expect(info.componentStack).toContain('Fragile');
  });

  it('draws the interface again on "Try Again" and reloads on "Reload Application"', () => {
    broken = true;
    const reload = vi.fn();
    const onReset = vi.fn(() => {
      broken = false;
    });
    render(
      <ErrorGuard recordCrash={async () => {}} onReset={onReset} reload={reload}>
        <Fragile />
      </ErrorGuard>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Reload Application' }));
    expect(reload).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Try Again' }));
    expect(onReset).toHaveBeenCalledTimes(1);
    expect(screen.getByText('All good')).toBeTruthy();
  });
});
