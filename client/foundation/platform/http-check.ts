// Checks the desktop tests run inside the real host against a test HTTPS server: the HTTP channel
// through raw bridge calls, and the host services a page reaches (notifications, windows, events,
// opening links, restart). Each suite reports through `plugin:event|emit`, which the host's test
// log records. Nothing here goes through the client's own wrappers: these checks pin down the
// host's side of the bridge.

import { runChecks, type Check, type CheckResult } from '../dev/checks';

export type { CheckResult };

interface Bridge {
  invoke(command: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
  transformCallback(callback: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  serviceOrigin?: string;
}

interface SentResponse {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

interface HostEvent {
  event: string;
  id: number;
  payload: unknown;
}

export const REPORT_EVENT = 'ostrel-test://http-checks';

function bridge(): Bridge {
  const found = (window as unknown as { __OSTREL__?: Bridge }).__OSTREL__;
  if (!found) throw new Error('not running inside the desktop host');
  return found;
}

function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge().invoke(command, args) as Promise<T>;
}

export function serviceOrigin(): string {
  return bridge().serviceOrigin ?? '';
}

function emit(event: string, payload: unknown): Promise<unknown> {
  return invoke('plugin:event|emit', { event, payload });
}

function listen(event: string, handler: (event: HostEvent) => void, target?: unknown): Promise<number> {
  const id = bridge().transformCallback((payload) => handler(payload as HostEvent));
  return invoke<number>('plugin:event|listen', {
    event,
    target: target ?? { kind: 'Any' },
    handler: id
  });
}

function nextEvent(event: string, timeoutMs = 10_000): Promise<HostEvent> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${event} within ${timeoutMs} ms`)), timeoutMs);
    void listen(event, (received) => {
      clearTimeout(timer);
      resolve(received);
    }).catch(reject);
  });
}

// --- The HTTP channel, step by step as a page drives it ---------------------------------------

interface RequestInit {
  method?: string;
  headers?: [string, string][];
  body?: string;
  maxRedirections?: number;
}

async function fetchRid(url: string, init: RequestInit = {}): Promise<number> {
  return invoke<number>('plugin:http|fetch', {
    clientConfig: {
      method: init.method ?? 'GET',
      url,
      headers: init.headers ?? [],
      data: init.body === undefined ? null : Array.from(new TextEncoder().encode(init.body)),
      maxRedirections: init.maxRedirections ?? null,
      connectTimeout: null,
      proxy: null,
      danger: null
    }
  });
}

async function send(url: string, init: RequestInit = {}): Promise<SentResponse> {
  const rid = await fetchRid(url, init);
  return invoke<SentResponse>('plugin:http|fetch_send', { rid });
}

// Reads one piece: the bytes, or null once the flag byte says the body has ended.
async function readPiece(rid: number): Promise<Uint8Array | null> {
  const reply = await invoke<number[]>('plugin:http|fetch_read_body', { rid });
  if (!Array.isArray(reply) || reply.length === 0) throw new Error('empty body reply');
  if (reply[reply.length - 1] === 1) return null;
  return Uint8Array.from(reply.slice(0, -1));
}

async function readAll(rid: number): Promise<{ bytes: Uint8Array; pieces: number }> {
  const parts: Uint8Array[] = [];
  for (;;) {
    const piece = await readPiece(rid);
    if (piece === null) break;
    parts.push(piece);
  }
  const bytes = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    bytes.set(part, offset);
    offset += part.length;
  }
  return { bytes, pieces: parts.length };
}

async function text(url: string, init: RequestInit = {}): Promise<{ response: SentResponse; body: string }> {
  const response = await send(url, init);
  const { bytes } = await readAll(response.rid);
  return { response, body: new TextDecoder().decode(bytes) };
}

function header(response: SentResponse, name: string): string | undefined {
  return response.headers.find(([key]) => key.toLowerCase() === name)?.[1];
}

function expect(condition: boolean, detail: string): string {
  if (!condition) throw new Error(detail);
  return detail;
}

async function expectRefusal(run: () => Promise<unknown>, text: string): Promise<string> {
  try {
    await run();
  } catch (error) {
    const message = String(error);
    return expect(message === text, `refused with "${message}"`);
  }
  throw new Error('was allowed');
}

function channelChecks(origin: string): Record<string, Check> {
  const url = (path: string) => origin + path;
  return {
    'service origin': async () => expect(/^https:\/\/localhost:\d+$/.test(origin), `serviceOrigin = ${origin}`),
    'get and stream the body': async () => {
      const { response, body } = await text(url('/hello'));
      expect(response.status === 200 && response.statusText === 'OK', `status ${response.status}`);
      expect(header(response, 'x-test') === 'yes', 'the response headers arrive');
      return expect(body === 'hello world', `body "${body}"`);
    },
    'a long body arrives in pieces': async () => {
      const response = await send(url('/stream'));
      const { bytes, pieces } = await readAll(response.rid);
      const sum = bytes.reduce((total, byte) => (total + byte) % 65521, 0);
      const expected = Number(header(response, 'x-checksum'));
      expect(bytes.length === Number(header(response, 'x-length')), `${bytes.length} bytes`);
      return expect(pieces > 1 && sum === expected, `${bytes.length} bytes in ${pieces} pieces, checksum ${sum}`);
    },
    'post a body with headers': async () => {
      const { body } = await text(url('/echo'), {
        method: 'POST',
        headers: [
          ['Content-Type', 'application/json'],
          ['X-Custom', 'from-the-page']
        ],
        body: JSON.stringify({ hello: 'host' })
      });
      const echo = JSON.parse(body) as Record<string, string>;
      expect(echo.method === 'POST', `method ${echo.method}`);
      expect(echo.contentType === 'application/json', `content type ${echo.contentType}`);
      expect(echo.custom === 'from-the-page', `custom header ${echo.custom}`);
      return expect(echo.body === '{"hello":"host"}', `echoed ${echo.body}`);
    },
    'follow a redirect inside the scope': async () => {
      const { response, body } = await text(url('/redirect-in'));
      return expect(response.url === url('/hello') && body === 'hello world', `ended at ${response.url}`);
    },
    'refuse a redirect out of the scope': () =>
      expectRefusal(
        () => send(url('/redirect-out')),
        `url not allowed on the configured scope: ${origin.replace('localhost', '127.0.0.1')}/hello`
      ),
    'refuse plain http to the service host': () =>
      expectRefusal(
        () => fetchRid(url('/hello').replace('https:', 'http:')),
        `url not allowed on the configured scope: ${url('/hello').replace('https:', 'http:')}`
      ),
    'refuse another domain': () =>
      expectRefusal(() => fetchRid('https://example.com/'), 'url not allowed on the configured scope: https://example.com/'),
    'a 204 reply needs no body read': async () => {
      const response = await send(url('/empty'));
      expect(response.status === 204, `status ${response.status}`);
      await invoke('plugin:resources|close', { rid: response.rid });
      return 'status 204, response closed without reading';
    },
    'cancel a body while it streams': async () => {
      const response = await send(url('/endless'));
      const first = await readPiece(response.rid);
      expect(first !== null && first.length > 0, 'the first piece arrives');
      await invoke('plugin:http|fetch_cancel_body', { rid: response.rid });
      try {
        await readPiece(response.rid);
      } catch (error) {
        return `a read after the cancel fails: ${String(error)}`;
      }
      throw new Error('the body could still be read after the cancel');
    },
    'cancel before sending': async () => {
      const rid = await fetchRid(url('/hello'));
      await invoke('plugin:http|fetch_cancel', { rid });
      return expectRefusal(
        () => invoke('plugin:http|fetch_send', { rid }),
        `no request with rid ${rid}`
      );
    }
  };
}

async function whoami(origin: string): Promise<string> {
  return (await text(`${origin}/whoami`)).body;
}

async function cookieChecks(origin: string, phase: string): Promise<CheckResult[]> {
  return runChecks({
    [`session cookie (${phase})`]: async () => {
      if (phase === 'first') {
        const before = await whoami(origin);
        expect(before === '', `a fresh jar sends "${before}"`);
        const login = await send(`${origin}/login`);
        expect(login.status === 204, `login answered ${login.status}`);
        await invoke('plugin:resources|close', { rid: login.rid });
      }
      const after = await whoami(origin);
      return expect(/(^|; )sid=[0-9a-f]+/.test(after), `the service sees "${after}"`);
    }
  });
}

// --- Host services -------------------------------------------------------------------------

async function notificationChecks(): Promise<CheckResult[]> {
  return runChecks({
    'permission is granted': async () => {
      const granted = await invoke<boolean>('plugin:notification|is_permission_granted');
      const requested = await invoke<string>('plugin:notification|request_permission');
      return expect(granted === true && requested === 'granted', `${granted}, ${requested}`);
    },
    'notify through the host': async () => {
      await invoke('plugin:notification|notify', { title: 'Ostrel host notification', body: 'Sent through notify' });
      return 'notify answered';
    },
    'page notification': async () => {
      const permission = Notification.permission === 'granted' ? 'granted' : await Notification.requestPermission();
      expect(permission === 'granted', `permission ${permission}`);
      new Notification('Ostrel page notification', { body: 'Sent through the page' });
      return 'shown';
    }
  });
}

async function windowChecks(): Promise<CheckResult[]> {
  const label = 'main';
  return runChecks({
    'a page window needs a window- label': async () => {
      for (const refused of ['main', 'settings', 'window-../x']) {
        try {
          await invoke('plugin:webview|create_webview_window', { options: { label: refused, url: '/' } });
          throw new Error(`${refused} was allowed`);
        } catch (error) {
          if (String(error).endsWith('was allowed')) throw error;
        }
      }
      return 'main, settings and window-../x refused';
    },
    'a page window shows only pages of the application': async () => {
      try {
        await invoke('plugin:webview|create_webview_window', {
          options: { label: 'window-elsewhere', url: 'https://example.com/' }
        });
      } catch (error) {
        return `refused: ${String(error)}`;
      }
      throw new Error('an outside page was allowed');
    },
    'open a page window and aim an event at it': async () => {
      const ready = nextEvent('ostrel-test://child-ready');
      await invoke('plugin:webview|create_webview_window', {
        options: {
          label: 'window-7-1712345678901',
          url: '/dev/http-check?suite=child',
          title: 'Ostrel',
          width: 900,
          height: 600,
          minWidth: 800,
          minHeight: 600,
          center: true,
          decorations: false,
          parent: label
        }
      });
      await ready;
      let reachedMain = false;
      await listen('ostrel-test://ping', () => (reachedMain = true));
      const pong = nextEvent('ostrel-test://pong');
      await invoke('plugin:event|emit_to', {
        target: { kind: 'AnyLabel', label: 'window-7-1712345678901' },
        event: 'ostrel-test://ping',
        payload: 'ping'
      });
      const answer = await pong;
      await new Promise((resolve) => setTimeout(resolve, 300));
      expect(!reachedMain, 'an event aimed at the new window reached main');
      return `the new window answered ${JSON.stringify(answer.payload)}; main heard nothing`;
    },
    'window queries and actions': async () => {
      const maximized = await invoke<boolean>('plugin:window|is_maximized', { label });
      const fullscreen = await invoke<boolean>('plugin:window|is_fullscreen', { label });
      await invoke('plugin:webview|set_webview_zoom', { label, value: 1 });
      return expect(maximized === false && fullscreen === false, `maximized ${maximized}, fullscreen ${fullscreen}`);
    }
  });
}

// --- Suites --------------------------------------------------------------------------------

async function report(suite: string, results: CheckResult[], extra: Record<string, unknown> = {}): Promise<void> {
  await emit(REPORT_EVENT, { suite, serviceOrigin: serviceOrigin(), results, ...extra });
}

// Runs the suite the test named in the page's query; returns what the page shows. `show` gets the
// results early when the suite goes on waiting after its checks.
export async function runSuite(
  params: URLSearchParams,
  show: (results: CheckResult[]) => void = () => {}
): Promise<CheckResult[]> {
  const suite = params.get('suite') ?? 'channel';
  const origin = serviceOrigin();
  switch (suite) {
    case 'channel': {
      const results = [
        ...(await runChecks(channelChecks(origin))),
        ...(await cookieChecks(origin, params.get('phase') ?? 'first'))
      ];
      await report(suite, results);
      return results;
    }
    case 'cookie': {
      const results = await cookieChecks(origin, 'again');
      await report(suite, results);
      return results;
    }
    case 'notify': {
      const results = await notificationChecks();
      await report(suite, results);
      return results;
    }
    case 'window': {
      const results = await windowChecks();
      show(results);
      await report(suite, results);
      // The test resizes the window now and then asks it to close; this page hides it instead.
      await listen('window://resized', (event) => void emit('ostrel-test://resized', event.payload));
      await listen('window://close-requested', () => {
        void invoke('plugin:window|hide', { label: 'main' }).then(() => emit('ostrel-test://hidden', null));
      });
      await emit('ostrel-test://window-ready', null);
      // The test server answers once the test has looked at the resize.
      await text(`${origin}/wait/close`);
      await invoke('plugin:window|close', { label: 'main' });
      return results;
    }
    case 'child': {
      await listen('ostrel-test://ping', (event) => void emit('ostrel-test://pong', { heard: event.payload }));
      await emit('ostrel-test://child-ready', null);
      return [];
    }
    case 'reload': {
      // First load: a close listener that would answer nothing; then the page reloads. Only the
      // new page's listeners may answer the close request below.
      if (sessionStorage.getItem('ostrel-test-reloaded') !== '1') {
        await listen('window://close-requested', () => {});
        sessionStorage.setItem('ostrel-test-reloaded', '1');
        location.reload();
        return [];
      }
      await emit('ostrel-test://reloaded', null);
      await invoke('plugin:window|close', { label: 'main' });
      return [];
    }
    case 'shell': {
      const results = await runChecks({
        'open a mail address': async () => {
          await invoke('plugin:shell|open', { path: 'mailto:site@example.com' });
          return 'opened';
        },
        'refuse a file url': () =>
          expectRefusal(
            () => invoke('plugin:shell|open', { path: 'file:///etc/passwd' }),
            'value not allowed to be opened: file:///etc/passwd'
          )
      });
      await report(suite, results);
      return results;
    }
    case 'restart': {
      // The first run signs in and restarts the host; the run after the restart must still be
      // signed in.
      const { body } = await text(`${origin}/restart-count`);
      if (body === '1') {
        const login = await send(`${origin}/login`);
        await invoke('plugin:resources|close', { rid: login.rid });
        await invoke('plugin:process|restart');
        return [];
      }
      const results = await cookieChecks(origin, 'after restart');
      await report(suite, results, { runs: Number(body) });
      return results;
    }
    case 'exit': {
      await invoke('plugin:process|exit', { code: Number(params.get('code') ?? '0') });
      return [];
    }
    default:
      throw new Error(`unknown suite ${suite}`);
  }
}
