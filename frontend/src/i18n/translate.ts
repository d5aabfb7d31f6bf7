/** A text of the string table by key, in the page's language, with its values filled in. */
export type Translate = (key: string, values?: Record<string, unknown>) => string;
