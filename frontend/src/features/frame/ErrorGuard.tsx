// The guard around the whole interface: a view that throws while drawing
// is logged, leaves a crash record, and gives way to the error screen.
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { invoke } from '../../bridge';
import { saveCrashRecord } from './crashRecord';
import { ErrorScreen } from './ErrorScreen';

export interface ErrorGuardProps {
  children: ReactNode;
  /** Writes the crash record; replaceable in tests. */
  recordCrash?: (error: unknown, info: ErrorInfo) => Promise<void>;
  /** Called by "Try Again" before the interface is drawn again. */
  onReset?: () => void;
  /** Called by "Reload Application". */
  reload?: () => void;
}

interface ErrorGuardState {
  failed: boolean;
}

const defaultRecordCrash = (error: unknown, info: ErrorInfo) => saveCrashRecord(invoke, error, info);

export class ErrorGuard extends Component<ErrorGuardProps, ErrorGuardState> {
  state: ErrorGuardState = { failed: false };

  static getDerivedStateFromError(): ErrorGuardState {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('A view failed to draw:', error, info.componentStack);
    void (this.props.recordCrash ?? defaultRecordCrash)(error, info);
  }

  private tryAgain = () => {
    this.props.onReset?.();
    this.setState({ failed: false });
  };

  private reload = () => (this.props.reload ?? (() => location.reload()))();

  render() {
    if (this.state.failed) return <ErrorScreen onReload={this.reload} onTryAgain={this.tryAgain} />;
    return this.props.children;
  }
}
