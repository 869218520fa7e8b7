// Page zoom of one window, in steps of a tenth between half and double size.

export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 2;
export const ZOOM_DEFAULT = 1;

// Rounded to tenths so that repeated steps land on 1.1, 1.2, ... instead of drifting.
const tenths = (value: number) => Math.round(value * 10) / 10;

/** The next level up, or null when the level is already at the top. */
export function zoomedIn(level: number): number | null {
  if (level >= ZOOM_MAX) return null;
  return Math.min(ZOOM_MAX, tenths(level + 0.1));
}

/** The next level down, or null when the level is already at the bottom. */
export function zoomedOut(level: number): number | null {
  if (level <= ZOOM_MIN) return null;
  return Math.max(ZOOM_MIN, tenths(level - 0.1));
}

/**
 * The one zoom level of a window. The menu and the keyboard both step this level: with a level
 * each, the second to act would set the web view to a size unrelated to what the user sees.
 */
export class WindowZoom {
  #level = ZOOM_DEFAULT;
  readonly #apply: (level: number) => Promise<void>;

  constructor(apply: (level: number) => Promise<void>) {
    this.#apply = apply;
  }

  get level(): number {
    return this.#level;
  }

  zoomIn(): void {
    this.#set(zoomedIn(this.#level));
  }

  zoomOut(): void {
    this.#set(zoomedOut(this.#level));
  }

  reset(): void {
    this.#set(ZOOM_DEFAULT);
  }

  #set(level: number | null): void {
    if (level === null) return;
    this.#level = level;
    // A zoom the host could not apply is not worth an interruption.
    void this.#apply(level).catch(() => {});
  }
}
