// Whether the page is used with a finger: the hints then speak of tapping,
// with a mouse or a trackpad of clicking.

/** True when the main pointer is coarse (a touch screen). */
export function touchFirst(media: (query: string) => { matches: boolean } = (query) => window.matchMedia(query)): boolean {
  try {
    return media('(pointer: coarse)').matches;
  } catch {
    return false;
  }
}
