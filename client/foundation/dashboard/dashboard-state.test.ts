import { describe, expect, it, vi } from 'vitest';
import type { PreferenceChange } from './api';
import { DashboardState, DISMISS_FAILED, VIEW_CHANGE_FAILED } from './dashboard-state.svelte';

function setup(result: 'ok' | 'refused', preferences = {}) {
  const save = vi.fn(async (change: PreferenceChange) => (result === 'ok' ? { dashboardViewMode: 'list' as const, ...change } : null));
  const fail = vi.fn();
  return { state: new DashboardState(preferences, { save, fail }), save, fail };
}

describe('DashboardState', () => {
  it.each([
    [{}, 'list'],
    [{ dashboardViewMode: 'map' }, 'map'],
    [{ dashboardViewMode: 'globe' }, 'list']
  ])('starts from the stored preference %j', (preferences, view) => {
    expect(new DashboardState(preferences as never).view).toBe(view);
  });

  it('switches the view once the service keeps it, back on page 1', async () => {
    const { state, save, fail } = setup('ok');
    state.goToPage(3, 23);
    expect(await state.changeView('detailed')).toBe(true);
    expect(save).toHaveBeenCalledWith({ dashboardViewMode: 'detailed' });
    expect(state.view).toBe('detailed');
    expect(state.page).toBe(1);
    expect(fail).not.toHaveBeenCalled();
  });

  it('keeps the view and says so when the service refuses', async () => {
    const { state, fail } = setup('refused', { dashboardViewMode: 'tile' });
    state.goToPage(2, 23);
    expect(await state.changeView('map')).toBe(false);
    expect(state.view).toBe('tile');
    expect(state.page).toBe(2);
    expect(fail).toHaveBeenCalledWith(VIEW_CHANGE_FAILED);
    expect(state.changingView).toBe(false);
  });

  it('sends nothing for the view already shown', async () => {
    const { state, save } = setup('ok');
    expect(await state.changeView('list')).toBe(false);
    expect(save).not.toHaveBeenCalled();
  });

  it('hides the profile card only when the dismissal is stored', async () => {
    const refused = setup('refused');
    expect(await refused.state.dismissProfileCard()).toBe(false);
    expect(refused.state.dismissedProfileCard).toBe(false);
    expect(refused.fail).toHaveBeenCalledWith(DISMISS_FAILED);

    const stored = setup('ok');
    expect(await stored.state.dismissProfileCard()).toBe(true);
    expect(stored.save).toHaveBeenCalledWith({ dismissedProfileCard: true });
    expect(stored.state.dismissedProfileCard).toBe(true);
  });

  it('keeps the page inside the projects there are', () => {
    const { state } = setup('ok');
    expect(state.goToPage(9, 23)).toBe(true);
    expect(state.page).toBe(3);
    expect(state.goToPage(3, 23)).toBe(false);
  });
});
