// The host HTTP channel: requests the host performs itself, outside the web view's cross-origin
// rules and with the host's own cookie jar. Towards its caller it behaves like `fetch`.

import { invoke } from './invoke';
import { encodeMultipart } from './multipart';

/** Options only the host understands. The client sends none of them, but keeps the shape. */
export interface HostFetchOptions {
  maxRedirections?: number;
  connectTimeout?: number;
  proxy?: unknown;
  danger?: unknown;
}

export type HostFetchInit = RequestInit & HostFetchOptions;

interface FetchSendReply {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

export const CANCELLED = 'Request cancelled';

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function cancelled(): Error {
  return new Error(CANCELLED);
}

// The host answers failures with its error text; callers of a fetch expect an Error.
function asError(error: unknown): Error {
  if (error instanceof Error) return error;
  return new Error(typeof error === 'string' ? error : JSON.stringify(error));
}

function headerPairs(headers: HeadersInit | undefined): [string, string][] {
  if (!headers) return [];
  if (headers instanceof Headers) return [...headers.entries()];
  if (Array.isArray(headers)) return headers.map(([name, value]) => [String(name), String(value)]);
  return Object.entries(headers).map(([name, value]) => [name, String(value)]);
}

// The caller's headers as given, then whatever the normalised request adds (a body's content
// type, for instance) under names the caller did not use.
function mergedHeaders(given: HeadersInit | undefined, request: Request): [string, string][] {
  const pairs = headerPairs(given);
  const named = new Set(pairs.map(([name]) => name.toLowerCase()));
  for (const [name, value] of request.headers) {
    if (!named.has(name.toLowerCase())) pairs.push([name, value]);
  }
  return pairs;
}

function quietly(command: string, rid: number): void {
  void invoke(command, { rid }).catch(() => {});
}

function bodyStream(rid: number, signal: AbortSignal | undefined): ReadableStream<Uint8Array> {
  let finished = false;
  let onAbort: (() => void) | undefined;
  const finish = () => {
    finished = true;
    if (onAbort) signal?.removeEventListener('abort', onAbort);
  };
  return new ReadableStream<Uint8Array>({
    start(controller) {
      onAbort = () => {
        if (finished) return;
        finish();
        controller.error(cancelled());
        quietly('plugin:http|fetch_cancel_body', rid);
      };
      signal?.addEventListener('abort', onAbort, { once: true });
    },
    async pull(controller) {
      try {
        // Empty pieces are skipped so a reader never sees a zero-length chunk.
        for (;;) {
          const reply = await invoke<number[]>('plugin:http|fetch_read_body', { rid });
          if (finished) return;
          if (!Array.isArray(reply) || reply.length === 0) {
            throw new Error('The host sent a body piece without its end flag');
          }
          if (reply[reply.length - 1] === 1) {
            finish();
            controller.close();
            return;
          }
          if (reply.length > 1) {
            controller.enqueue(Uint8Array.from(reply.slice(0, -1)));
            return;
          }
        }
      } catch (error) {
        if (finished) return;
        finish();
        controller.error(asError(error));
        quietly('plugin:http|fetch_cancel_body', rid);
      }
    },
    cancel() {
      if (finished) return;
      finish();
      quietly('plugin:http|fetch_cancel_body', rid);
    }
  });
}

// `Response` accepts only statuses from 200 to 599 and fixes `url` to empty; the channel's
// answer may carry an informational status and always has its final URL.
function toResponse(reply: FetchSendReply, body: ReadableStream<Uint8Array> | null): Response {
  const constructible = reply.status >= 200 && reply.status <= 599;
  const response = new Response(body, {
    status: constructible ? reply.status : 200,
    statusText: reply.statusText ?? '',
    headers: reply.headers ?? []
  });
  if (!constructible) Object.defineProperty(response, 'status', { value: reply.status });
  Object.defineProperty(response, 'url', { value: reply.url ?? '' });
  return response;
}

// A form body is encoded here and sent with its multipart type, unless the caller named a type.
async function withEncodedForm(init: RequestInit): Promise<RequestInit> {
  if (!(init.body instanceof FormData)) return init;
  const { bytes, contentType } = await encodeMultipart(init.body);
  const headers = headerPairs(init.headers);
  if (!headers.some(([name]) => name.toLowerCase() === 'content-type')) headers.push(['Content-Type', contentType]);
  return { ...init, body: bytes, headers };
}

export async function hostFetch(input: URL | Request | string, init: HostFetchInit = {}): Promise<Response> {
  const signal = init.signal ?? (input instanceof Request ? input.signal : undefined);
  if (signal?.aborted) throw cancelled();

  const { maxRedirections, connectTimeout, proxy, danger, ...given } = init;
  const requestInit = await withEncodedForm(given);
  const request = new Request(input, requestInit);
  const bytes = new Uint8Array(await request.arrayBuffer());
  const clientConfig = {
    method: request.method,
    url: request.url,
    headers: mergedHeaders(requestInit.headers, request),
    data: bytes.length ? Array.from(bytes) : null,
    maxRedirections,
    connectTimeout,
    proxy,
    danger
  };
  if (signal?.aborted) throw cancelled();

  let rid: number;
  try {
    rid = await invoke<number>('plugin:http|fetch', { clientConfig });
  } catch (error) {
    throw asError(error);
  }

  let rejectOnAbort: ((error: Error) => void) | undefined;
  const aborted = new Promise<never>((_, reject) => (rejectOnAbort = reject));
  aborted.catch(() => {});
  const onAbort = () => {
    quietly('plugin:http|fetch_cancel', rid);
    rejectOnAbort?.(cancelled());
  };
  if (signal?.aborted) {
    onAbort();
    throw cancelled();
  }
  signal?.addEventListener('abort', onAbort, { once: true });

  let reply: FetchSendReply;
  try {
    reply = await Promise.race([invoke<FetchSendReply>('plugin:http|fetch_send', { rid }), aborted]);
  } catch (error) {
    throw signal?.aborted ? cancelled() : asError(error);
  } finally {
    signal?.removeEventListener('abort', onAbort);
  }

  if (NULL_BODY_STATUSES.has(reply.status)) {
    // Nothing will read this body; let the host drop it now rather than at page unload.
    quietly('plugin:http|fetch_cancel_body', reply.rid);
    return toResponse(reply, null);
  }
  if (signal?.aborted) {
    quietly('plugin:http|fetch_cancel_body', reply.rid);
    throw cancelled();
  }
  return toResponse(reply, bodyStream(reply.rid, signal));
}
