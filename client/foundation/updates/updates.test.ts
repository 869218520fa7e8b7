import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '$foundation/platform/fake-host';
import type { UpdateFound } from '$foundation/platform/updater';
import type { UpdateStatus } from './updates';

const FOUND: UpdateFound = {
  rid: 1099511627776,
  currentVersion: '0.2.12',
  version: '0.2.13',
  date: '2025-01-31T10:00:00Z',
  body: 'Faster sign-in',
  rawJson: {}
};

type Updates = typeof import('./updates');
type Frame = { index: number; message: unknown } | { index: number; end: true };

let host: FakeHost | undefined;
let updates: Updates;
let seen: { status: UpdateStatus; manual: boolean }[];

// Each test starts from a fresh module: no status, no remembered update.
async function load(): Promise<Updates> {
  vi.resetModules();
  updates = await import('./updates');
  seen = [];
  updates.onUpdateStatusChange((status, change) => seen.push({ status, manual: change.manual }));
  return updates;
}

function statuses(): string[] {
  return seen.map((entry) => entry.status.status);
}

// Plays the host's side of a download: frames in order on the page's channel, then the end.
function downloadWith(events: unknown[], outcome: () => unknown = () => null) {
  return (args: Record<string, unknown>) => {
    const id = (args.onEvent as { id: number }).id;
    const frames: Frame[] = events.map((message, index) => ({ index, message }));
    frames.push({ index: events.length, end: true });
    for (const frame of frames) host!.run(id, frame);
    return outcome();
  };
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  host?.remove();
  host = undefined;
  vi.restoreAllMocks();
});

describe('checkForUpdates', () => {
  it('does nothing outside the desktop build', async () => {
    await load();
    expect(await updates.checkForUpdates(true)).toBeNull();
    await updates.installUpdate();
    await updates.relaunchApp();
    expect(seen).toEqual([]);
  });

  it('offers an update found by either check and remembers it', async () => {
    host = installFakeHost({ 'plugin:updater|check': () => FOUND });
    await load();
    expect(await updates.checkForUpdates(false)).toEqual(FOUND);
    expect(seen).toEqual([
      { status: { status: 'checking' }, manual: false },
      { status: { status: 'available', version: '0.2.13', body: 'Faster sign-in', currentVersion: '0.2.12' }, manual: false }
    ]);
    expect(updates.lastUpdateFound()).toEqual(FOUND);
    expect(host.calls[0]).toEqual({ command: 'plugin:updater|check', args: {} });
  });

  it('treats missing notes as empty', async () => {
    host = installFakeHost({ 'plugin:updater|check': () => ({ ...FOUND, body: undefined }) });
    await load();
    await updates.checkForUpdates(true);
    expect(updates.getUpdateStatus()).toMatchObject({ status: 'available', body: '' });
  });

  it('reports up to date only to the manual check', async () => {
    host = installFakeHost({ 'plugin:updater|check': () => null, 'plugin:app|version': () => '0.2.12' });
    await load();
    await updates.checkForUpdates(false);
    await updates.checkForUpdates(true);
    expect(seen.map(({ status, manual }) => [status, manual])).toEqual([
      [{ status: 'checking' }, false],
      [{ status: 'idle' }, false],
      [{ status: 'checking' }, true],
      [{ status: 'up_to_date', currentVersion: '0.2.12' }, true]
    ]);
  });

  it('shows a failure only to the manual check, and keeps the remembered update', async () => {
    let fail = false;
    host = installFakeHost({
      'plugin:updater|check': () => {
        if (fail) throw 'Could not fetch a valid release JSON from the remote';
        return FOUND;
      }
    });
    await load();
    await updates.checkForUpdates(false);
    fail = true;
    expect(await updates.checkForUpdates(false)).toBeNull();
    expect(updates.getUpdateStatus()).toEqual({ status: 'idle' });
    await updates.checkForUpdates(true);
    expect(updates.getUpdateStatus()).toEqual({ status: 'error', message: 'Could not fetch a valid release JSON from the remote' });
    expect(updates.lastUpdateFound()).toEqual(FOUND);
    expect(console.error).toHaveBeenCalledWith('Update check failed:', 'Could not fetch a valid release JSON from the remote');
  });

  it('falls back to a fixed text for a failure without words', async () => {
    host = installFakeHost({
      'plugin:updater|check': () => {
        throw '';
      }
    });
    await load();
    await updates.checkForUpdates(true);
    expect(updates.getUpdateStatus()).toEqual({ status: 'error', message: 'Update check failed' });
  });
});

describe('installUpdate', () => {
  it('goes idle without a remembered update', async () => {
    host = installFakeHost();
    await load();
    await updates.installUpdate();
    expect(seen).toEqual([{ status: { status: 'idle' }, manual: false }]);
    expect(host.commands()).toEqual([]);
  });

  it('follows the download in order and ends ready', async () => {
    host = installFakeHost({
      'plugin:updater|check': () => FOUND,
      'plugin:updater|download_and_install': downloadWith([
        { event: 'Started', data: { contentLength: 1000 } },
        { event: 'Progress', data: { chunkLength: 400 } },
        { event: 'Progress', data: { chunkLength: 600 } },
        { event: 'Finished' }
      ])
    });
    await load();
    await updates.checkForUpdates(false);
    seen = [];
    await updates.installUpdate();
    expect(seen.map((entry) => entry.status)).toEqual([
      { status: 'downloading', progress: 0, total: 1000 },
      { status: 'downloading', progress: 400, total: 1000 },
      { status: 'downloading', progress: 1000, total: 1000 },
      { status: 'ready' },
      { status: 'ready' }
    ]);
    expect(host.calls[1].args.rid).toBe(FOUND.rid);
    expect(JSON.parse(JSON.stringify(host.calls[1].args)).onEvent).toMatch(/^__CHANNEL__:\d+$/);
  });

  it('counts a download of unknown size with a total of 0', async () => {
    host = installFakeHost({
      'plugin:updater|check': () => FOUND,
      'plugin:updater|download_and_install': downloadWith([{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 5 } }])
    });
    await load();
    await updates.checkForUpdates(false);
    seen = [];
    await updates.installUpdate();
    expect(seen[1].status).toEqual({ status: 'downloading', progress: 5, total: 0 });
  });

  it('shows the host error and retries the remembered update', async () => {
    let attempts = 0;
    host = installFakeHost({
      'plugin:updater|check': () => FOUND,
      'plugin:updater|download_and_install': downloadWith([{ event: 'Started', data: { contentLength: 10 } }], () => {
        attempts += 1;
        if (attempts === 1) throw 'signature verification failed: the signature does not match the package';
        return null;
      })
    });
    await load();
    await updates.checkForUpdates(false);
    await updates.installUpdate();
    expect(updates.getUpdateStatus()).toEqual({
      status: 'error',
      message: 'signature verification failed: the signature does not match the package'
    });
    expect(console.error).toHaveBeenCalledWith('Update download failed:', expect.any(String));
    await updates.retryUpdate();
    expect(attempts).toBe(2);
    expect(updates.getUpdateStatus()).toEqual({ status: 'ready' });
  });

  it('runs one install at a time and keeps the update being installed', async () => {
    let finish: (value: null) => void = () => {};
    host = installFakeHost({
      'plugin:updater|check': () => FOUND,
      'plugin:updater|download_and_install': () => new Promise((resolve) => (finish = resolve))
    });
    await load();
    await updates.checkForUpdates(false);
    const first = updates.installUpdate();
    await vi.waitFor(() => expect(host!.commands()).toContain('plugin:updater|download_and_install'));
    await updates.installUpdate();
    expect(await updates.checkForUpdates(true)).toEqual(FOUND);
    expect(host.commands().filter((command) => command !== 'plugin:updater|check')).toHaveLength(1);
    expect(host.commands().filter((command) => command === 'plugin:updater|check')).toHaveLength(1);
    finish(null);
    await first;
    expect(updates.isInstalling()).toBe(false);
  });

  it('checks again when Retry follows a failed check', async () => {
    host = installFakeHost({
      'plugin:updater|check': () => {
        throw 'offline';
      }
    });
    await load();
    await updates.checkForUpdates(true);
    await updates.retryUpdate();
    expect(host.commands()).toEqual(['plugin:updater|check', 'plugin:updater|check']);
  });
});

describe('relaunchApp', () => {
  it('restarts through the host and only logs a failure', async () => {
    host = installFakeHost({
      'plugin:process|restart': () => {
        throw 'restart refused';
      }
    });
    await load();
    await updates.relaunchApp();
    expect(host.commands()).toEqual(['plugin:process|restart']);
    expect(console.error).toHaveBeenCalledWith('Relaunch failed:', 'restart refused');
    expect(seen).toEqual([]);
  });
});

describe('updateStatus', () => {
  it('gives the current value at once, then every change', async () => {
    host = installFakeHost({ 'plugin:updater|check': () => null });
    await load();
    const values: string[] = [];
    const stop = updates.updateStatus.subscribe((status) => values.push(status.status));
    await updates.checkForUpdates(false);
    stop();
    await updates.checkForUpdates(false);
    expect(values).toEqual(['idle', 'checking', 'idle']);
    expect(statuses()).toEqual(['checking', 'idle', 'checking', 'idle']);
  });
});
