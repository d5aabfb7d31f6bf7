// Sending one request to the proofing service: the base URL with the path,
// the bearer token and language headers, JSON both ways, one refresh and
// retry after a 401, and the failure texts the user sees.
import { strings } from '../../../i18n/setup';
import { failureText, ProofingError } from './errors';
import { linkLanguage } from './language';
import type { TokenKeeper } from './tokens';

export type ProofingMethod = 'GET' | 'POST' | 'PATCH' | 'DELETE';

export interface ProofingRequest {
  method: ProofingMethod;
  /** Starts with "/"; its parameters already encoded. */
  path: string;
  /** Sent as JSON. */
  json?: unknown;
  /** Sent as a multipart form (the browser sets its type). */
  form?: FormData;
  /** Extra headers; a `Content-Type` here replaces the JSON one. */
  headers?: Record<string, string>;
}

export interface ProofingClientOptions {
  /** The configured service base URL, read at every request. */
  baseUrl(): string;
  tokens: TokenKeeper;
  /** The interface language; the string table's by default. */
  language?(): string;
  fetch?: typeof fetch;
}

export interface ProofingClient {
  /** Sends `request`; resolves with the answer's JSON (an empty object when it has none). */
  send<T>(request: ProofingRequest): Promise<T>;
  /** The base URL without its trailing "/". */
  base(): string;
}

/** `url` without trailing "/". */
export function serviceBase(url: string): string {
  return url.trim().replace(/\/+$/, '');
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The answer's JSON; an unreadable or empty body counts as an empty object. */
async function readBody(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text.trim() === '' ? {} : (JSON.parse(text) as unknown);
  } catch {
    return {};
  }
}

function errorField(body: unknown): string | null {
  return isPlainObject(body) && typeof body.error === 'string' ? body.error : null;
}

/** The client over `options`. */
export function createProofingClient(options: ProofingClientOptions): ProofingClient {
  const language = options.language ?? (() => strings.language ?? '');
  const base = () => serviceBase(options.baseUrl());

  async function attempt(request: ProofingRequest, token: string): Promise<{ status: number; ok: boolean; body: unknown }> {
    const locale = linkLanguage(language());
    const headers: Record<string, string> = {
      Authorization: `Bearer ${token}`,
      'Accept-Language': locale,
      'X-Locale': locale,
    };
    let body: BodyInit | undefined;
    if (request.form) body = request.form;
    else if (request.json !== undefined) {
      body = JSON.stringify(request.json);
      headers['Content-Type'] = 'application/json';
    }
    Object.assign(headers, request.headers);
    const send = options.fetch ?? globalThis.fetch;
    const url = base() + request.path;
    let response: Response;
    try {
      response = await send(url, { method: request.method, headers, body });
    } catch (error) {
      throw new ProofingError(
        strings.t('proofing.client.connectionFailed', { base: base(), detail: failureText(error) || String(error) }),
      );
    }
    return { status: response.status, ok: response.ok, body: await readBody(response) };
  }

  async function send<T>(request: ProofingRequest): Promise<T> {
    let answer = await attempt(request, await options.tokens.token());
    if (answer.status === 401 && (!isPlainObject(answer.body) || errorField(answer.body) !== null)) {
      answer = await attempt(request, await options.tokens.refresh());
    }
    if (!answer.ok) {
      const text = errorField(answer.body) || strings.t('proofing.client.requestFailed', { status: answer.status });
      throw new ProofingError(text, answer.status);
    }
    return answer.body as T;
  }

  return { send, base };
}
