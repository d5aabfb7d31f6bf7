// EXIF values as a person reads them. The catalogue keeps the reader's text
// (quoted strings, exposure times such as "1/14.999925", plain decimals);
// these functions only change how it is shown.

/** Exposures this long or longer are written in seconds, shorter ones as 1/n. */
const SECONDS_FROM = 0.3;

/**
 * The strings of a stored text value: `"Canon", ""` holds "Canon" and "";
 * inside the quotes \" and \\ stand for themselves and \xNN for one byte
 * (bytes of UTF-8 text are decoded together). Null when `stored` is not in
 * that form.
 */
function quotedStrings(stored: string): string[] | null {
  const strings: string[] = [];
  let at = 0;
  while (at < stored.length) {
    if (stored[at] !== '"') return null;
    const bytes: number[] = [];
    at += 1;
    for (;;) {
      const char = stored[at];
      if (char === undefined) return null;
      if (char === '"') break;
      if (char === '\\') {
        const next = stored[at + 1];
        if (next === 'x' && /^[0-9a-f]{2}$/i.test(stored.slice(at + 2, at + 4))) {
          bytes.push(parseInt(stored.slice(at + 2, at + 4), 16));
          at += 4;
          continue;
        }
        if (next === undefined) return null;
        bytes.push(...new TextEncoder().encode(next));
        at += 2;
        continue;
      }
      bytes.push(...new TextEncoder().encode(char));
      at += 1;
    }
    strings.push(new TextDecoder().decode(new Uint8Array(bytes)));
    at += 1;
    if (at === stored.length) break;
    if (stored.slice(at, at + 2) !== ', ') return null;
    at += 2;
  }
  return strings;
}

/**
 * A stored text value for display: without its quotes, each string trimmed,
 * empty ones left out, the rest joined by ", "; text in another form is only
 * trimmed. Null when nothing is left.
 */
export function displayText(stored: string | null | undefined): string | null {
  if (!stored) return null;
  const strings = quotedStrings(stored.trim());
  const text = strings ? strings.map((part) => part.trim()).filter(Boolean).join(', ') : stored.trim();
  return text || null;
}

/**
 * The camera as "maker model", with the maker left out when the model
 * already starts with it or with its first word ("Canon" / "Canon EOS R5",
 * "NIKON CORPORATION" / "NIKON Z 6_2"); either one alone when the other is
 * missing; null without both.
 */
export function bodyText(make: string | null | undefined, model: string | null | undefined): string | null {
  const maker = displayText(make);
  const name = displayText(model);
  if (!maker || !name) return name ?? maker;
  const lower = name.toLowerCase();
  const firstWord = maker.split(/\s+/)[0]!.toLowerCase();
  const startsWith = (prefix: string) =>
    lower === prefix || (lower.startsWith(prefix) && /[\s\-_]/.test(name[prefix.length] ?? ''));
  return startsWith(maker.toLowerCase()) || startsWith(firstWord) ? name : `${maker} ${name}`;
}

/** A stored decimal as a finite number, or null ("inf", "NaN", several values, text). */
function decimal(stored: string | null | undefined): number | null {
  const text = stored?.trim();
  if (!text || !/^-?\d+(\.\d+)?$/.test(text)) return null;
  return Number(text);
}

/** `value` with at most one decimal and no trailing ".0". */
function oneDecimal(value: number): string {
  return String(Math.round(value * 10) / 10);
}

/**
 * The exposure time: "1/n" with a whole n below 0.3 s ("1/14.999925" →
 * "1/15"), seconds with at most one decimal from 0.3 s on ("4" → "4 s",
 * "1/2" → "0.5 s"); other stored text (a zero time, "inf") is shown trimmed.
 */
export function shutterText(stored: string | null | undefined): string | null {
  const text = stored?.trim();
  if (!text) return null;
  const ratio = /^(\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)$/.exec(text);
  const seconds = ratio ? Number(ratio[1]) / Number(ratio[2]) : decimal(text);
  if (seconds === null || !Number.isFinite(seconds) || seconds <= 0) return text;
  if (seconds >= SECONDS_FROM) return `${oneDecimal(seconds)} s`;
  return `1/${Math.round(1 / seconds)}`;
}

/** The f-number with at most one decimal ("2.8" → "f/2.8", "8" → "f/8"); null when not a positive number. */
export function apertureText(stored: string | null | undefined): string | null {
  const value = decimal(stored);
  return value !== null && value > 0 ? `f/${oneDecimal(value)}` : null;
}

/** The focal length rounded to whole millimetres ("23.5" → "24 mm"); other text trimmed; null for 0. */
export function focalLengthText(stored: string | null | undefined): string | null {
  const text = stored?.trim();
  if (!text) return null;
  const value = decimal(text);
  if (value === null) return text;
  return value > 0 ? `${Math.round(value)} mm` : null;
}
