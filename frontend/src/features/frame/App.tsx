// The root of the front end: the error guard, inside it the theme, the read
// cache and the string table, inside those the main layout and the toasts.
// Mounting it starts the start-up sequence; unmounting stops it. This folder
// is the page's frame (what holds the views together); "shell" always means
// the Qt desktop program around the page.
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { I18nextProvider } from 'react-i18next';
import { invoke, services } from '../../bridge';
import { AppToaster } from '../../components/toast';
import { TipProvider } from '../../components/Tip';
import { strings as defaultStrings, type Strings } from '../../i18n/setup';
import { createQueryClient } from '../../queries/client';
import { registerFrameActions } from './actions';
import { CrashOnRequest, useCrashRequest } from './CrashOnRequest';
import { ErrorGuard } from './ErrorGuard';
import { MainLayout } from './MainLayout';
import { startFrontEnd } from './startup';
import { useAppliedTheme } from './theme';

export interface AppProps {
  strings?: Strings;
  /** A fresh read cache by default. */
  queryClient?: QueryClient;
}

function Themed({ strings, queryClient }: Required<AppProps>) {
  const look = useAppliedTheme();
  return (
    <QueryClientProvider client={queryClient}>
      <I18nextProvider i18n={strings}>
        <TipProvider>
          <MainLayout />
          <CrashOnRequest />
          <AppToaster look={look} />
        </TipProvider>
      </I18nextProvider>
    </QueryClientProvider>
  );
}

export function App({ strings = defaultStrings, queryClient: given }: AppProps) {
  const [queryClient] = useState(() => given ?? createQueryClient());

  useEffect(() => {
    const removeActions = registerFrameActions();
    const stop = startFrontEnd({ invoke, services, strings, queryClient });
    return () => {
      stop();
      removeActions();
    };
  }, [strings, queryClient]);

  return (
    <ErrorGuard onReset={() => useCrashRequest.getState().clear()}>
      <Themed strings={strings} queryClient={queryClient} />
    </ErrorGuard>
  );
}
