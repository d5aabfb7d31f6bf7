import type { Language } from './texts';

export interface Route {
  language: Language;
  slug: string;
}

// The language and project slug of a page address /<en|zh>/select/<slug>;
// null for any other address.
export function parseRoute(pathname: string): Route | null {
  const match = /^\/(en|zh)\/select\/([A-Za-z0-9_-]+)\/?$/.exec(pathname);
  if (!match) return null;
  return { language: match[1] as Language, slug: match[2] };
}
