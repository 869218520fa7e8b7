// What follows every successful sign-in before the page moves on: the mobile shell's device token
// and the device's time zone, which the service uses for dates in mail and reminders. Neither may
// hold the user up.

import { postTimeZone } from './api';
import { storeDeviceToken } from './mobile-session';

export function deviceTimeZone(): string | undefined {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || undefined;
  } catch {
    return undefined;
  }
}

export async function afterSignIn(): Promise<void> {
  await storeDeviceToken();
  const zone = deviceTimeZone();
  if (!zone) return;
  try {
    await postTimeZone(zone);
  } catch (error) {
    console.warn('[auth] Time zone not saved:', error);
  }
}
