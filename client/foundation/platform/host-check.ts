// Self-checks the desktop test runs inside the real host: each check calls the host through the
// bridge the way a page would and records what came back.

import { runChecks, type Check, type CheckResult } from '../dev/checks';
import { invoke } from './invoke';


async function expectValue(command: string, expected: unknown): Promise<string> {
  const value = await invoke(command);
  if (value !== expected) throw new Error(`${command} answered ${JSON.stringify(value)}`);
  return `${command} = ${JSON.stringify(value)}`;
}

async function expectRefused(command: string, args: Record<string, unknown> = {}): Promise<string> {
  try {
    await invoke(command, args);
  } catch (error) {
    return `${command} refused: ${String(error)}`;
  }
  throw new Error(`${command} was allowed`);
}

// A sandboxed frame has an opaque origin, so it is cross-origin to the page. It tries every way
// a page could reach the host and reports what it saw.
function probeCrossOriginFrame(): Promise<string> {
  const frameScript = `
    const seen = {
      bridge: typeof window.__OSTREL__ !== 'undefined',
      handler: !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ostrel),
      parentBridge: (() => { try { return !!window.parent.__OSTREL__; } catch { return false; } })()
    };
    // Pretend to be the relay: offer the page a port of our own, hoping to receive its calls.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => window.parent.postMessage({ frameProbe: { hijacked: true } }, '*');
    window.parent.postMessage({ __ostrel_bridge: 'ready' }, '*', [channel.port2]);
    window.parent.postMessage({ frameProbe: seen }, '*');`;
  return new Promise((resolve, reject) => {
    let settled = false;
    const frame = document.createElement('iframe');
    frame.sandbox.add('allow-scripts');
    frame.style.display = 'none';
    frame.srcdoc = `<script>${frameScript}<\/script>`;
    const timer = setTimeout(() => reject(new Error('the frame never answered')), 5000);
    addEventListener('message', function onMessage(event: MessageEvent) {
      const probe = (event.data as { frameProbe?: Record<string, boolean> })?.frameProbe;
      if (!probe || event.source !== frame.contentWindow || settled) return;
      const reached = Object.entries(probe).filter(([, value]) => value);
      if (reached.length) {
        settled = true;
        reject(new Error(`the frame reached ${reached.map(([k]) => k).join(', ')}`));
        return;
      }
      // A call made after the frame's offer must still reach the host, not the frame's port.
      void invoke('plugin:app|name').then(() => {
        setTimeout(() => {
          if (settled) return;
          settled = true;
          removeEventListener('message', onMessage);
          clearTimeout(timer);
          frame.remove();
          resolve('the frame saw no bridge, no handler and no parent bridge, and got no calls');
        }, 300);
      }, reject);
    });
    document.body.append(frame);
  });
}

export const hostChecks: Record<string, Check> = {
  version: () => expectValue('plugin:app|version', '0.2.12'),
  name: () => expectValue('plugin:app|name', 'Ostrel'),
  'destroy refused': () => expectRefused('plugin:window|destroy', { label: 'main' }),
  'shell execute refused': () => expectRefused('plugin:shell|execute', { program: 'sh' }),
  'unknown command refused': () => expectRefused('plugin:nothing|here'),
  'cross-origin frame': probeCrossOriginFrame
};

export function runHostChecks(checks: Record<string, Check> = hostChecks): Promise<CheckResult[]> {
  return runChecks(checks);
}

// The desktop test reads this event from the host's test log.
export async function reportHostChecks(results: CheckResult[]): Promise<void> {
  await invoke('plugin:event|emit', { event: 'ostrel-test://host-checks', payload: results });
}
