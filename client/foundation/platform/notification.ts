// Notifications go through the page's own Notification API, which the host shows natively; the
// host's commands stand in where the page has no such API.

import { invoke } from './invoke';

type Permission = 'granted' | 'denied' | 'default';

function pageNotification(): typeof Notification | undefined {
  return typeof Notification === 'undefined' ? undefined : Notification;
}

export async function isPermissionGranted(): Promise<boolean> {
  const api = pageNotification();
  if (api && api.permission !== 'default') return api.permission === 'granted';
  return (await invoke<boolean>('plugin:notification|is_permission_granted')) === true;
}

export async function requestPermission(): Promise<Permission> {
  const api = pageNotification();
  if (api) return (await api.requestPermission()) as Permission;
  return invoke<Permission>('plugin:notification|request_permission');
}

export interface NotificationContent {
  title: string;
  body?: string;
}

export async function sendNotification({ title, body }: NotificationContent): Promise<void> {
  const api = pageNotification();
  if (api) {
    new api(title, { body });
    return;
  }
  await invoke('plugin:notification|notify', { title, body });
}
