// Starts the real host in a throw-away home directory and looks at its window from outside.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

export const artifacts = join(process.env.OSTREL_ARTIFACTS ?? 'artifacts', 'desktop');
mkdirSync(artifacts, { recursive: true });

export function freshHome() {
  return mkdtempSync(join(tmpdir(), 'ostrel-desktop-'));
}

export function startHost({ home = freshHome(), startPath, env = {}, args = [] } = {}) {
  const log = join(home, 'test-log.jsonl');
  const child = spawn(process.env.OSTREL_BIN, args, {
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_DATA_HOME: join(home, '.local', 'share'),
      OSTREL_TEST_LOG: log,
      ...(startPath ? { OSTREL_START_PATH: startPath } : {}),
      ...env
    },
    stdio: ['ignore', 'pipe', 'pipe']
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    home,
    child,
    exited,
    output: () => output,
    logEntries: () =>
      existsSync(log)
        ? readFileSync(log, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
        : [],
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return exited;
    }
  };
}

export async function waitFor(what, probe, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// Runs xdotool; its output, or '' when it failed (a window gone, nothing found).
export function xdotool(...args) {
  try {
    return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

// The visible top-level windows of a process with the given title.
export function findWindows(pid, title = 'Ostrel') {
  const ids = xdotool('search', '--all', '--onlyvisible', '--pid', String(pid), '--name', `^${title}$`);
  return ids.split('\n').filter(Boolean);
}

// The first of them.
export function findWindow(pid, title = 'Ostrel') {
  return findWindows(pid, title)[0] ?? null;
}

export function clickAt(id, x, y) {
  xdotool('mousemove', '--window', id, String(x), String(y));
  xdotool('click', '1');
}

// The first event the page emitted under `name` whose payload passes `match`: `{event, payload}`.
export function emitted(host, name, match = () => true) {
  return host.logEntries().find((entry) => entry.args?.event === name && match(entry.args.payload))?.args;
}

export function windowName(id) {
  return xdotool('getwindowname', id);
}

export function windowGeometry(id) {
  const text = xdotool('getwindowgeometry', '--shell', id);
  const value = (key) => Number(new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(text)?.[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

export function moveAndResize(id, { x, y, width, height }) {
  xdotool('windowmove', id, String(x), String(y));
  xdotool('windowsize', id, String(width), String(height));
}

// Brightness (0 to 255) of one pixel of a screenshot.
export function brightness(file, x, y) {
  const value = execFileSync('convert', [file, '-crop', `1x1+${x}+${y}`, '-format', '%[fx:int(255*luminance)]', 'info:'], {
    encoding: 'utf8'
  });
  return Number(value.trim());
}

export function screenshot(name) {
  const file = join(artifacts, `${name}.png`);
  execFileSync('import', ['-window', 'root', file]);
  return file;
}

// A tray for the XEmbed status icon to embed into, in the top right corner of the screen.
export async function startTrayer(t) {
  const trayer = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel',
    '--width', '100', '--height', '32'], { stdio: 'ignore' });
  const gone = new Promise((resolve) => trayer.on('exit', resolve));
  t.after(async () => {
    if (trayer.exitCode === null && trayer.signalCode === null) trayer.kill('SIGTERM');
    await gone;
  });
  await waitFor('the tray', () => xdotool('search', '--class', '^trayer$'));
}
