import { describe, expect, it, vi } from 'vitest';
import { LOCATION_DENIED, LOCATION_FAILED, LOCATION_UNSUPPORTED, locateDevice } from './geolocation';

function source(outcome: { position?: [number, number]; errorCode?: number; throws?: boolean }) {
  return {
    getCurrentPosition(success: PositionCallback, failure?: PositionErrorCallback | null) {
      if (outcome.throws) throw new Error('disabled');
      if (outcome.position) {
        const [latitude, longitude] = outcome.position;
        success({ coords: { latitude, longitude } } as GeolocationPosition);
      } else failure?.({ code: outcome.errorCode ?? 2 } as GeolocationPositionError);
    }
  };
}

describe('locateDevice', () => {
  it('gives the position', async () => {
    expect(await locateDevice(source({ position: [-33.86, 151.2] }))).toEqual({ ok: true, latitude: -33.86, longitude: 151.2 });
  });

  it.each([
    ['no position source', undefined, LOCATION_UNSUPPORTED],
    ['a source that throws', source({ throws: true }), LOCATION_UNSUPPORTED],
    ['a refusal', source({ errorCode: 1 }), LOCATION_DENIED],
    ['an unavailable position', source({ errorCode: 2 }), LOCATION_FAILED],
    ['a timeout', source({ errorCode: 3 }), LOCATION_FAILED]
  ])('explains %s', async (_name, given, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await locateDevice(given)).toEqual({ ok: false, message });
  });
});
