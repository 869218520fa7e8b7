import { describe, expect, it, vi } from 'vitest';
import { createBackgroundNotifier } from './notify';

function setup({ granted = false, answer = 'denied', desktop = true, focused = false } = {}) {
  const notifications = {
    isPermissionGranted: vi.fn(async () => granted),
    requestPermission: vi.fn(async () => answer as 'granted' | 'denied' | 'default'),
    sendNotification: vi.fn(async () => {})
  };
  const notify = createBackgroundNotifier({
    isDesktop: () => desktop,
    hasFocus: () => focused,
    load: async () => notifications
  });
  return { notify, notifications };
}

describe('notifyIfBackground', () => {
  it('asks for permission once per page load, and sends nothing when denied', async () => {
    const { notify, notifications } = setup({ answer: 'denied' });
    await notify('Network Lost', "You're offline — some features may be unavailable");
    await notify('Network Restored', "You're back online");
    expect(notifications.requestPermission).toHaveBeenCalledTimes(1);
    expect(notifications.isPermissionGranted).toHaveBeenCalledTimes(1);
    expect(notifications.sendNotification).not.toHaveBeenCalled();
  });

  it('sends the title and body once permitted', async () => {
    const { notify, notifications } = setup({ answer: 'granted' });
    await notify('Claim Submitted', 'Claim #3 submitted for review');
    await notify('Claim Approved', 'Claim #3 approved');
    expect(notifications.requestPermission).toHaveBeenCalledTimes(1);
    expect(notifications.sendNotification.mock.calls).toEqual([
      [{ title: 'Claim Submitted', body: 'Claim #3 submitted for review' }],
      [{ title: 'Claim Approved', body: 'Claim #3 approved' }]
    ]);
  });

  it.each([
    ['the window has focus', { focused: true }],
    ['the page is not on the desktop', { desktop: false }]
  ])('does nothing when %s', async (_, options) => {
    const { notify, notifications } = setup({ granted: true, ...options });
    await notify('Network Lost', 'x');
    expect(notifications.isPermissionGranted).not.toHaveBeenCalled();
    expect(notifications.sendNotification).not.toHaveBeenCalled();
  });

  it('swallows failures of the notification service', async () => {
    const { notify, notifications } = setup({ granted: true });
    notifications.sendNotification.mockRejectedValue(new Error('no daemon'));
    await expect(notify('Network Lost', 'x')).resolves.toBeUndefined();
  });
});
