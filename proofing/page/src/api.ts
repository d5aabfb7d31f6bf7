// The service's client API for one project (see the service's README). The
// session cookie is HttpOnly and sent by the browser; changes carry the
// page's own Origin, which the service checks.

export interface Project {
  slug: string;
  name: string;
  selectionLimit: number;
  status: string;
  submitted: boolean;
  photoCount: number;
  // The visitor may download the proofs of the photos they picked.
  clientDownload?: boolean;
  // The name the visitor gave at unlock (in the gallery's answer).
  person?: string;
}

export interface Photo {
  id: string;
  fileName: string;
  previewUrl: string;
  thumbnailUrl: string;
  width: number;
  height: number;
  picked: boolean;
}

export interface Gallery {
  project: Project;
  photos: Photo[];
  picks: string[];
  // The visitor's own comments by photo id.
  comments: Record<string, string>;
  // The visitor's picks marked "not sure".
  unsure: string[];
}

export interface Comment {
  photoId: string;
  person: string | null;
  text: string;
  updatedAt: number;
}

export interface PickAnswer {
  picks: string[];
  pickCount: number;
  selectionLimit: number;
}

// A failed request: `status` 0 when the service could not be reached.
export class ApiError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly retryAfterSeconds = 0,
  ) {
    super(message);
  }

  get offline(): boolean {
    return this.status === 0;
  }
  // Worth trying again later: no answer, a server failure or a busy service.
  get transient(): boolean {
    return this.status === 0 || this.status >= 500 || this.status === 429 || this.status === 408;
  }
}

async function request<T>(method: string, path: string, body?: unknown): Promise<T> {
  let answer: Response;
  try {
    answer = await fetch(path, {
      method,
      credentials: 'same-origin',
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch {
    throw new ApiError(0, 'offline');
  }
  let json: unknown = null;
  try {
    json = await answer.json();
  } catch {
    // Not JSON: a proxy's error page, for instance; the status tells enough.
  }
  if (!answer.ok) {
    const error = (json as { error?: unknown } | null)?.error;
    throw new ApiError(
      answer.status,
      typeof error === 'string' ? error : `Request failed (${answer.status})`,
      Number(answer.headers.get('Retry-After') ?? 0),
    );
  }
  return json as T;
}

export function projectApi(slug: string) {
  const base = `/api/client/projects/${encodeURIComponent(slug)}`;
  return {
    cover: () => request<{ project: Pick<Project, 'name'> & { closed?: boolean } }>('GET', `${base}/cover`),
    unlock: (code: string, name: string) => request<{ project: Project }>('POST', `${base}/unlock`, { code, name }),
    gallery: () => request<Gallery>('GET', base),
    pick: (photoId: string) => request<PickAnswer>('PUT', `${base}/picks/${encodeURIComponent(photoId)}`),
    unpick: (photoId: string) => request<PickAnswer>('DELETE', `${base}/picks/${encodeURIComponent(photoId)}`),
    markUnsure: (photoId: string, unsure: boolean) =>
      request<{ unsure: string[] }>(unsure ? 'PUT' : 'DELETE', `${base}/picks/${encodeURIComponent(photoId)}/unsure`),
    comment: (photoId: string, text: string) =>
      request<{ comment: Comment }>('PUT', `${base}/comments/${encodeURIComponent(photoId)}`, { text }),
    submit: () => request<{ project: Project }>('POST', `${base}/submit`),
    // Where the browser saves a picked photo's proof from (the session cookie goes with it).
    downloadUrl: (photoId: string) => `${base}/downloads/${encodeURIComponent(photoId)}`,
  };
}

export type ProjectApi = ReturnType<typeof projectApi>;
