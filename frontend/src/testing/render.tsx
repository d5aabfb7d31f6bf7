// Renders a piece of the interface with what the frame puts around it: the
// string table (English unless told), the tooltip provider and a read cache
// of its own (a test's own QueryClientProvider inside `ui` takes over).
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactElement, ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { TipProvider } from '../components/Tip';
import type { Language } from '../i18n/languages';
import { createStrings } from '../i18n/setup';

export function renderWithProviders(ui: ReactElement, language: Language = 'en') {
  const strings = createStrings(language);
  const client = new QueryClient();
  // A wrapper, so that `rerender` keeps the providers.
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <I18nextProvider i18n={strings}>
        <TipProvider>{children}</TipProvider>
      </I18nextProvider>
    </QueryClientProvider>
  );
  const result = render(ui, { wrapper });
  return { ...result, strings };
}
