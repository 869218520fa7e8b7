// Host events: named, optionally aimed at one window, each delivered as {event, id, payload}.

import { transformCallback, unregisterCallback } from './callbacks';
import { invoke } from './invoke';

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventTarget =
  | { kind: 'Any' }
  | { kind: 'AnyLabel'; label: string }
  | { kind: 'Window'; label: string }
  | { kind: 'Webview'; label: string }
  | { kind: 'WebviewWindow'; label: string };

export interface ListenOptions {
  /** A window label, or a full target. Every window hears the event when absent. */
  target?: string | EventTarget;
}

export type UnlistenFn = () => Promise<void>;

function toTarget(target: ListenOptions['target']): EventTarget {
  if (target === undefined) return { kind: 'Any' };
  return typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target;
}

export async function listen<T>(
  event: string,
  handler: (event: HostEvent<T>) => void,
  options: ListenOptions = {}
): Promise<UnlistenFn> {
  const handlerId = transformCallback<HostEvent<T>>(handler);
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', {
      event,
      target: toTarget(options.target),
      handler: handlerId
    });
  } catch (error) {
    unregisterCallback(handlerId);
    throw error;
  }
  let active = true;
  return async () => {
    if (!active) return;
    active = false;
    unregisterCallback(handlerId);
    await invoke('plugin:event|unlisten', { event, eventId });
  };
}

/** Like `listen`, but only the first delivery reaches the handler. */
export async function once<T>(
  event: string,
  handler: (event: HostEvent<T>) => void,
  options: ListenOptions = {}
): Promise<UnlistenFn> {
  let stop: UnlistenFn | undefined;
  let delivered = false;
  const unlisten = await listen<T>(
    event,
    (received) => {
      if (delivered) return;
      delivered = true;
      void stop?.().catch(() => {});
      handler(received);
    },
    options
  );
  stop = unlisten;
  // The event may have come while the registration was still being confirmed.
  if (delivered) void unlisten().catch(() => {});
  return unlisten;
}

export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event, payload });
}

export async function emitTo(target: string | EventTarget, event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit_to', { target: toTarget(target), event, payload });
}
