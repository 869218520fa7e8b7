// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '$foundation/platform/fake-host';
import type { UpdateFound } from '$foundation/platform/updater';
import UpdateDialog from './UpdateDialog.svelte';
import * as updates from './updates';

const FOUND: UpdateFound = {
  rid: 7,
  currentVersion: '0.2.12',
  version: '0.2.13',
  body: 'Faster sign-in\nFewer clicks',
  rawJson: {}
};

let host: FakeHost;
let channel = 0;
let finishDownload: (outcome: { error?: string }) => void = () => {};

// The host keeps the download open until the test finishes it; progress goes over the channel.
function send(index: number, message: unknown) {
  host.run(channel, { index, message });
}

async function setUp(check: () => unknown) {
  host = installFakeHost({
    'plugin:updater|check': check,
    'plugin:app|version': () => '0.2.12',
    'plugin:process|restart': () => null,
    'plugin:updater|download_and_install': (args) => {
      channel = (args.onEvent as { id: number }).id;
      return new Promise((resolve, reject) => {
        finishDownload = ({ error }) => (error ? reject(error) : resolve(null));
      });
    }
  });
  // Each test mounts its own dialog; the shared status carries over, but only later changes
  // open a dialog.
  render(UpdateDialog);
  return updates;
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  host.remove();
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('UpdateDialog', () => {
  it('shows nothing when the automatic check finds no update', async () => {
    const updates = await setUp(() => null);
    await updates.checkForUpdates(false);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('walks a manual check to "up to date" and closes on OK', async () => {
    let answer: (value: null) => void = () => {};
    const updates = await setUp(() => new Promise((resolve) => (answer = resolve)));
    const checking = updates.checkForUpdates(true);
    expect(await screen.findByRole('heading', { name: 'Checking for Updates' })).toBeTruthy();
    expect(screen.getByText('Checking for updates...')).toBeTruthy();
    expect(screen.getByText('Please wait...')).toBeTruthy();
    answer(null);
    await checking;
    expect(await screen.findByRole('heading', { name: "You're Up to Date" })).toBeTruthy();
    expect(screen.getByText('Ostrel v0.2.12 is the latest version.')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    await vi.waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(updates.getUpdateStatus().status).toBe('up_to_date');
  });

  it('offers the update found, downloads it with progress and restarts', async () => {
    const updates = await setUp(() => FOUND);
    await updates.checkForUpdates(false);
    const dialog = await screen.findByRole('dialog');
    expect(screen.getByRole('heading', { name: 'Update Available' })).toBeTruthy();
    expect(dialog.textContent).toContain('A new version of Ostrel is available:');
    expect(screen.getByText('v0.2.13').tagName).toBe('STRONG');
    expect(screen.getByText('(current: v0.2.12)')).toBeTruthy();
    expect(screen.getByRole('region', { name: 'Release notes' }).textContent).toBe('Faster sign-in\nFewer clicks');
    const install = screen.getByRole('button', { name: 'Update & Restart' });
    await vi.waitFor(() => expect(document.activeElement).toBe(install));
    expect(screen.getByRole('button', { name: 'Later' })).toBeTruthy();

    await fireEvent.click(install);
    await vi.waitFor(() => expect(host.commands()).toContain('plugin:updater|download_and_install'));
    send(0, { event: 'Started', data: { contentLength: 200 } });
    send(1, { event: 'Progress', data: { chunkLength: 101 } });
    expect(await screen.findByText('Downloading update... 51%')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Downloading Update...' })).toBeTruthy();
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('51');
    send(2, { event: 'Progress', data: { chunkLength: 99 } });
    send(3, { event: 'Finished' });
    finishDownload({});
    expect(await screen.findByRole('heading', { name: 'Update Ready' })).toBeTruthy();
    expect(
      screen.getByText('The update has been downloaded and is ready to install. Ostrel will restart to apply the update.')
    ).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Restart Now' }));
    await vi.waitFor(() => expect(host.commands()).toContain('plugin:process|restart'));
  });

  it('shows a failed install with Close and Retry', async () => {
    const updates = await setUp(() => FOUND);
    await updates.checkForUpdates(false);
    await fireEvent.click(await screen.findByRole('button', { name: 'Update & Restart' }));
    await vi.waitFor(() => expect(host.commands()).toContain('plugin:updater|download_and_install'));
    finishDownload({ error: 'signature verification failed: the signature does not match the package' });
    expect(await screen.findByRole('heading', { name: 'Update Error' })).toBeTruthy();
    expect(screen.getByText('signature verification failed: the signature does not match the package').classList).toContain(
      'update-error'
    );
    await fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await vi.waitFor(() =>
      expect(host.commands().filter((command) => command === 'plugin:updater|download_and_install')).toHaveLength(2)
    );
    expect(screen.getByRole('heading', { name: 'Update Error' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await vi.waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});
