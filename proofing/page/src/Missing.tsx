import { type Language, text } from './texts';

// The one answer for an unknown, removed or mistyped gallery address, and
// for a gallery that has closed.
export function Missing({ language, closed = false }: { language: Language; closed?: boolean }) {
  return (
    <main class="notice">
      <h1>{text(language, closed ? 'closed.title' : 'missing.title')}</h1>
      <p>{text(language, closed ? 'closed.body' : 'missing.body')}</p>
    </main>
  );
}
