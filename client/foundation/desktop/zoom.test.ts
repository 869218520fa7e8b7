import { describe, expect, it, vi } from 'vitest';
import { WindowZoom, zoomedIn, zoomedOut } from './zoom';

describe('zoom steps', () => {
  it.each([
    [1, 1.1],
    [1.9, 2],
    [1.95, 2],
    [0.5, 0.6],
    [2, null],
    [2.5, null]
  ])('zooming in from %s gives %s', (level, next) => {
    expect(zoomedIn(level)).toBe(next);
  });

  it.each([
    [1, 0.9],
    [0.6, 0.5],
    [0.55, 0.5],
    [2, 1.9],
    [0.5, null],
    [0.3, null]
  ])('zooming out from %s gives %s', (level, next) => {
    expect(zoomedOut(level)).toBe(next);
  });

  it('lands on tenths after many steps', () => {
    let level = 1;
    for (let i = 0; i < 7; i += 1) level = zoomedIn(level) ?? level;
    expect(level).toBe(1.7);
  });
});

describe('WindowZoom', () => {
  it('keeps one level for the whole window and sends each new level to the web view', () => {
    const apply = vi.fn(async (_level: number) => {});
    const zoom = new WindowZoom(apply);
    zoom.zoomIn();
    zoom.zoomIn();
    zoom.zoomIn();
    expect(zoom.level).toBe(1.3);
    zoom.reset();
    expect(apply.mock.calls.map(([level]) => level)).toEqual([1.1, 1.2, 1.3, 1]);
  });

  it('sends nothing at the limits and ignores a failed apply', async () => {
    const apply = vi.fn(async (_level: number) => {
      throw 'no window';
    });
    const zoom = new WindowZoom(apply);
    for (let i = 0; i < 8; i += 1) zoom.zoomOut();
    expect(zoom.level).toBe(0.5);
    expect(apply).toHaveBeenCalledTimes(5);
    await Promise.resolve();
  });
});
