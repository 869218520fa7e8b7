import { afterEach, describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { formatDay, localToday, parseDay, weekday } from './dates';

// Node reads TZ again whenever it changes, so one run covers zones on both sides of UTC.
const environment = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const zone = environment.TZ;

describe('day numbers', () => {
  it.each([
    ['1970-01-01', 0],
    ['2026-03-02', 20514],
    ['2026-03-02T23:59:59+10:00', 20514],
    ['1969-12-31', -1],
    ['2024-02-29', 19782],
    ['0001-01-01', -719162]
  ])('reads %s as day %i', (text, day) => {
    expect(parseDay(text)).toBe(day);
  });

  it.each(['', '2026-02-30', '2100-02-29', '2026-13-01', '2026-3-02', 'Monday', '2026-03-02x'])('reads %j as no date', (text) => {
    expect(parseDay(text)).toBeNull();
  });

  it('writes back what it reads, and agrees with Date on the weekday, years 1 to 9999', () => {
    fc.assert(
      fc.property(fc.integer({ min: -719_162, max: 2_932_896 }), (day) => {
        const text = formatDay(day);
        expect(text).toBe(new Date(day * 86_400_000).toISOString().slice(0, 10));
        expect(parseDay(text)).toBe(day);
        expect(weekday(day)).toBe(new Date(day * 86_400_000).getUTCDay());
      })
    );
  });
});

describe('localToday', () => {
  afterEach(() => {
    environment.TZ = zone;
  });

  it.each([
    ['Australia/Sydney', '2026-03-01T14:00:00Z', '2026-03-02'],
    ['America/Los_Angeles', '2026-03-02T05:00:00Z', '2026-03-01']
  ])('is the calendar day where the user is, in %s', (timeZone, instant, day) => {
    environment.TZ = timeZone;
    expect(localToday(new Date(instant))).toBe(day);
  });
});
