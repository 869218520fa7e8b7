// Native notifications for events the user would otherwise miss while the window is in the
// background. The permission is settled once per page load, so the user is asked at most once.

import { loadNotification } from './host-services';
import { isDesktop } from './platform';

type NotificationModule = Pick<
  Awaited<ReturnType<typeof loadNotification>>,
  'isPermissionGranted' | 'requestPermission' | 'sendNotification'
>;

export interface BackgroundNotifierDeps {
  isDesktop: () => boolean;
  hasFocus: () => boolean;
  load: () => Promise<NotificationModule>;
}

export function createBackgroundNotifier(deps: BackgroundNotifierDeps) {
  let permitted: Promise<boolean> | undefined;

  async function decide(): Promise<boolean> {
    try {
      const notifications = await deps.load();
      if (await notifications.isPermissionGranted()) return true;
      return (await notifications.requestPermission()) === 'granted';
    } catch {
      return false;
    }
  }

  return async function notifyIfBackground(title: string, body: string): Promise<void> {
    try {
      if (!deps.isDesktop() || deps.hasFocus()) return;
      permitted ??= decide();
      if (!(await permitted)) return;
      await (await deps.load()).sendNotification({ title, body });
    } catch {
      // A notification is a courtesy; the in-page message has already been shown.
    }
  };
}

export const notifyIfBackground = createBackgroundNotifier({
  isDesktop,
  hasFocus: () => typeof document !== 'undefined' && document.hasFocus(),
  load: loadNotification
});
