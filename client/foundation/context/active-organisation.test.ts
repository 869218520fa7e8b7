import { describe, expect, it, vi } from 'vitest';
import type { Reply, SetActiveReply } from './api';
import { createActiveOrganisationChanger } from './active-organisation';

const target = { organisationId: 'o2', organisation: { name: 'Beta' } };

function setup(reply: Promise<Reply<SetActiveReply>> | (() => Promise<Reply<SetActiveReply>>)) {
  const steps = {
    post: vi.fn(() => (typeof reply === 'function' ? reply() : reply)),
    setActive: vi.fn(),
    loading: vi.fn(),
    error: vi.fn(),
    navigate: vi.fn()
  };
  return { steps, changer: createActiveOrganisationChanger(steps) };
}

describe('changing the active organisation', () => {
  it('posts, shows the reply message, updates the user and reloads the dashboard', async () => {
    const { steps, changer } = setup(
      Promise.resolve({ ok: true, status: 200, body: { success: true, organisationId: 'o2', organisationName: 'Beta Pty', message: 'Active organisation updated' } })
    );
    expect(await changer.change(target, 'o1')).toBe(true);
    expect(steps.post).toHaveBeenCalledWith('o2');
    expect(steps.loading).toHaveBeenCalledWith('Active organisation updated');
    expect(steps.setActive).toHaveBeenCalledWith('o2', 'Beta');
    expect(steps.navigate).toHaveBeenCalledWith('/dashboard/');
  });

  it('falls back to the fixed loading text and the reply name', async () => {
    const { steps, changer } = setup(Promise.resolve({ ok: true, status: 200, body: { success: true, organisationName: 'Beta Pty' } }));
    await changer.change({ organisationId: 'o2', organisation: undefined as never }, 'o1');
    expect(steps.loading).toHaveBeenCalledWith('Setting active organisation...');
    expect(steps.setActive).toHaveBeenCalledWith('o2', 'Beta Pty');
  });

  it.each([
    ['the service error', async () => ({ ok: false, status: 403, body: { success: false, error: 'You are not a member of this organisation' } }), 'You are not a member of this organisation'],
    ['the fixed text without one', async () => ({ ok: false, status: 500, body: null }), 'Failed to set active organisation'],
    ['the fixed text when the request fails', () => Promise.reject(new Error('offline')), 'Failed to set active organisation']
  ])('shows %s on failure and stays', async (_, reply, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { steps, changer } = setup(reply as () => Promise<Reply<SetActiveReply>>);
    expect(await changer.change(target, 'o1')).toBe(false);
    expect(steps.error).toHaveBeenCalledWith(message);
    expect(steps.navigate).not.toHaveBeenCalled();
  });

  it('ignores the current organisation and a second choice while one runs', async () => {
    let answer!: (reply: Reply<SetActiveReply>) => void;
    const { steps, changer } = setup(new Promise((resolve) => (answer = resolve)));
    expect(await changer.change(target, 'o2')).toBe(false);
    const first = changer.change(target, 'o1');
    expect(await changer.change({ organisationId: 'o3', organisation: { name: 'C' } }, 'o1')).toBe(false);
    answer({ ok: true, status: 200, body: { success: true } });
    await first;
    expect(steps.post).toHaveBeenCalledTimes(1);
  });
});
