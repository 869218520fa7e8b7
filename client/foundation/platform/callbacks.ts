// Page functions the host may call later (events, channels) are registered with the bridge,
// which hands back the numeric id the host uses to reach them.

import { hostBridge, type HostBridge } from './platform';

function bridge(): HostBridge {
  const found = hostBridge();
  if (!found) throw new Error('The desktop host is not available');
  return found;
}

export function transformCallback<T>(callback: (payload: T) => void, once = false): number {
  return bridge().transformCallback(callback as (payload: unknown) => void, once);
}

export function unregisterCallback(id: number): void {
  hostBridge()?.unregisterCallback(id);
}
