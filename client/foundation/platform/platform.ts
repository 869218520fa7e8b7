// Which of the three settings the client runs in. The desktop host injects its bridge object
// before any page script runs, so its presence alone tells the desktop build apart.

export type Platform = 'desktop' | 'mobile' | 'web';

export interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
  transformCallback(callback: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  /** The service origin the host was started with, when the host provides it. */
  readonly serviceOrigin?: string;
}

/** What the mobile shell exposes to the page. Only the platform test is relied on. */
export interface MobileShell {
  isNativePlatform?: () => boolean;
}

type PlatformWindow = typeof globalThis & {
  __OSTREL__?: HostBridge;
  __OSTREL_MOBILE__?: MobileShell;
};

function scope(): PlatformWindow {
  return globalThis as PlatformWindow;
}

export function hostBridge(): HostBridge | undefined {
  return scope().__OSTREL__;
}

export function mobileShell(): MobileShell | undefined {
  return scope().__OSTREL_MOBILE__;
}

export function getPlatform(): Platform {
  if (hostBridge()) return 'desktop';
  if (scope().__OSTREL_MOBILE__?.isNativePlatform?.() === true) return 'mobile';
  return 'web';
}

export const isDesktop = (): boolean => getPlatform() === 'desktop';
export const isMobile = (): boolean => getPlatform() === 'mobile';
export const isWeb = (): boolean => getPlatform() === 'web';
export const isNative = (): boolean => getPlatform() !== 'web';
