import { type Language, text } from './texts';

// The one answer for an unknown, removed or mistyped gallery address.
export function Missing({ language }: { language: Language }) {
  return (
    <main class="notice">
      <h1>{text(language, 'missing.title')}</h1>
      <p>{text(language, 'missing.body')}</p>
    </main>
  );
}
