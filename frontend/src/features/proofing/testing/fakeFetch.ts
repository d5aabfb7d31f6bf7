// A stand-in for fetch in tests: records every request and answers from a
// handler with real Response objects.

export interface SeenRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: BodyInit | null | undefined;
}

export type Answer = { status: number; body?: unknown; text?: string } | Error;

export interface FakeFetch {
  fetch: typeof fetch;
  seen: SeenRequest[];
}

/** A fetch whose answer to each request is `handler(request, index)`; an Error is thrown as a network failure. */
export function fakeFetch(handler: (request: SeenRequest, index: number) => Answer | Promise<Answer>): FakeFetch {
  const seen: SeenRequest[] = [];
  const fetchDouble = async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const request: SeenRequest = {
      url: String(input),
      method: init.method ?? 'GET',
      headers: { ...(init.headers as Record<string, string>) },
      body: init.body,
    };
    seen.push(request);
    const answer = await handler(request, seen.length - 1);
    if (answer instanceof Error) throw answer;
    const text = answer.text ?? (answer.body === undefined ? '' : JSON.stringify(answer.body));
    return new Response(answer.status === 204 ? null : text, { status: answer.status });
  };
  return { fetch: fetchDouble as typeof fetch, seen };
}

/** A fetch answering every request with `answers` in turn (the last one repeats). */
export function scriptedFetch(...answers: Answer[]): FakeFetch {
  return fakeFetch((_request, index) => answers[Math.min(index, answers.length - 1)]!);
}
