// The device's position for "Find my location", as a value: the map flies there or the user reads
// why it could not.

export const LOCATION_UNSUPPORTED = 'Location is not available on this device.';
export const LOCATION_DENIED = 'Location access was refused. Allow it in your system settings to find your position.';
export const LOCATION_FAILED = 'Your location could not be found. Please try again.';

/** Long enough for a first fix, short enough that the button never waits for ever. */
export const LOCATE_TIMEOUT_MS = 15_000;

export type LocateResult = { ok: true; latitude: number; longitude: number } | { ok: false; message: string };

type PositionSource = Pick<Geolocation, 'getCurrentPosition'>;

/** The error's code for a refusal; the same number in every engine. */
const PERMISSION_DENIED = 1;

export function locateDevice(geolocation: PositionSource | null | undefined): Promise<LocateResult> {
  if (!geolocation || typeof geolocation.getCurrentPosition !== 'function') {
    return Promise.resolve({ ok: false, message: LOCATION_UNSUPPORTED });
  }
  return new Promise((resolve) => {
    try {
      geolocation.getCurrentPosition(
        (position) => resolve({ ok: true, latitude: position.coords.latitude, longitude: position.coords.longitude }),
        (error) => resolve({ ok: false, message: error?.code === PERMISSION_DENIED ? LOCATION_DENIED : LOCATION_FAILED }),
        { enableHighAccuracy: false, timeout: LOCATE_TIMEOUT_MS, maximumAge: 60_000 }
      );
    } catch (error) {
      // Some web views throw instead of calling back when location is switched off entirely.
      console.error('[dashboard] Location failed:', error);
      resolve({ ok: false, message: LOCATION_UNSUPPORTED });
    }
  });
}

/** The browser's position source, when the page has one. */
export function deviceGeolocation(): PositionSource | undefined {
  return typeof navigator !== 'undefined' && 'geolocation' in navigator ? navigator.geolocation : undefined;
}
