// Addresses on the proofing service: picked photos' previews and the link
// a client opens.
import { linkLanguage, type LinkLanguage } from '../api/language';

/** The base URL without spaces around it and without trailing "/". */
export function serviceBase(url: string): string {
  return url.trim().replace(/\/+$/, '');
}

/** `url` when it is an absolute http or https URL (any letter case); else the base URL in front, with a "/" between. */
export function absolutePreviewUrl(url: string, baseUrl: string): string {
  if (/^https?:\/\//i.test(url)) return url;
  return `${serviceBase(baseUrl)}${url.startsWith('/') ? '' : '/'}${url}`;
}

/** The client's link: base URL, "/", the link language, "/select/" and the slug; empty without a slug. */
export function clientLink(baseUrl: string, slug: string | null | undefined, language: LinkLanguage = linkLanguage()): string {
  if (!slug) return '';
  return `${serviceBase(baseUrl)}/${language}/select/${slug}`;
}
