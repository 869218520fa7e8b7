// The dashboard's own choices: the view, the detailed view's page and the profile card. A choice
// that the service stores changes here only once the service has taken it.

import { showError } from '$foundation/api/messages';
import { isViewMode, savePreferences, type PreferenceChange, type UserPreferences, type ViewMode } from './api';
import { clampPage } from './paging';

export const VIEW_CHANGE_FAILED = 'Failed to change view mode. Please try again.';
export const DISMISS_FAILED = 'Failed to dismiss card. Please try again.';

export interface DashboardStateDeps {
  save: (change: PreferenceChange) => Promise<Partial<UserPreferences> | null>;
  fail: (text: string) => unknown;
}

const defaultDeps: DashboardStateDeps = { save: savePreferences, fail: (text) => showError(text) };

export class DashboardState {
  view = $state<ViewMode>('list');
  page = $state(1);
  dismissedProfileCard = $state(false);
  changingView = $state(false);
  dismissing = $state(false);
  readonly #deps: DashboardStateDeps;

  constructor(preferences: Partial<UserPreferences> | null | undefined, deps: Partial<DashboardStateDeps> = {}) {
    this.#deps = { ...defaultDeps, ...deps };
    const mode = preferences?.dashboardViewMode;
    this.view = isViewMode(mode) ? mode : 'list';
    this.dismissedProfileCard = preferences?.dismissedProfileCard === true;
  }

  /** Asks the service to keep the new view; resolves to whether the view changed. */
  async changeView(mode: ViewMode): Promise<boolean> {
    if (mode === this.view || this.changingView) return false;
    this.changingView = true;
    try {
      const stored = await this.#deps.save({ dashboardViewMode: mode });
      if (!stored) {
        this.#deps.fail(VIEW_CHANGE_FAILED);
        return false;
      }
      this.view = mode;
      this.page = 1;
      return true;
    } finally {
      this.changingView = false;
    }
  }

  async dismissProfileCard(): Promise<boolean> {
    if (this.dismissedProfileCard || this.dismissing) return false;
    this.dismissing = true;
    try {
      const stored = await this.#deps.save({ dismissedProfileCard: true });
      if (!stored) {
        this.#deps.fail(DISMISS_FAILED);
        return false;
      }
      this.dismissedProfileCard = true;
      return true;
    } finally {
      this.dismissing = false;
    }
  }

  /** Moves the detailed view to a page; resolves to whether the page changed. */
  goToPage(page: number, projectCount: number): boolean {
    const next = clampPage(page, projectCount);
    if (next === this.page) return false;
    this.page = next;
    return true;
  }
}
