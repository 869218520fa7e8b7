import { invoke } from './invoke';

export interface WindowOptions {
  label: string;
  url?: string;
  title?: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  center?: boolean;
  decorations?: boolean;
  shadow?: boolean;
  parent?: string;
  [option: string]: unknown;
}

/** Zooms the page's own web view, or the one of the labelled window. */
export async function setZoom(value: number, label?: string): Promise<void> {
  await invoke('plugin:webview|set_webview_zoom', label === undefined ? { value } : { label, value });
}

/** Opens an independent host window; its label must begin `window-`. */
export async function createWindow(options: WindowOptions): Promise<void> {
  await invoke('plugin:webview|create_webview_window', { options });
}
