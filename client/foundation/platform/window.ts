// Operations on a host window. Without a label they act on the window the page runs in.

import { listen, type HostEvent, type UnlistenFn } from './events';
import { invoke } from './invoke';

export const RESIZED_EVENT = 'window://resized';
export const CLOSE_REQUESTED_EVENT = 'window://close-requested';

/** The inner size in physical pixels, as the host reports it after a resize. */
export interface WindowSize {
  width: number;
  height: number;
}

function target(label?: string): Record<string, unknown> {
  return label === undefined ? {} : { label };
}

export async function minimize(label?: string): Promise<void> {
  await invoke('plugin:window|minimize', target(label));
}

export async function toggleMaximize(label?: string): Promise<void> {
  await invoke('plugin:window|toggle_maximize', target(label));
}

export async function hide(label?: string): Promise<void> {
  await invoke('plugin:window|hide', target(label));
}

export async function destroy(label?: string): Promise<void> {
  await invoke('plugin:window|destroy', target(label));
}

export function isMaximized(label?: string): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_maximized', target(label));
}

export function isFullscreen(label?: string): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_fullscreen', target(label));
}

export async function setFullscreen(value: boolean, label?: string): Promise<void> {
  await invoke('plugin:window|set_fullscreen', { ...target(label), value });
}

// The host sends a window's own events to that window's page only.
export function onResized(handler: (event: HostEvent<WindowSize>) => void): Promise<UnlistenFn> {
  return listen<WindowSize>(RESIZED_EVENT, handler);
}

export function onCloseRequested(handler: (event: HostEvent<null>) => void): Promise<UnlistenFn> {
  return listen<null>(CLOSE_REQUESTED_EVENT, handler);
}
