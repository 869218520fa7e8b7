// Changing the user's active organisation from the user menu: one change at a time, none for the
// organisation already active; on success the page reloads the dashboard.

import { errorText } from '$foundation/api/messages';
import { postActiveOrganisation, succeeded, type Membership } from './api';

export const SETTING_ACTIVE = 'Setting active organisation...';
export const SET_ACTIVE_FAILED = 'Failed to set active organisation';

export interface ActiveOrganisationSteps {
  post: typeof postActiveOrganisation;
  setActive: (organisationId: string, orgName: string | null) => void;
  loading: (text: string) => void;
  error: (text: string) => void;
  navigate: (path: string) => void;
}

export function createActiveOrganisationChanger(steps: ActiveOrganisationSteps) {
  let running = false;
  return {
    get running() {
      return running;
    },
    /** Returns whether a change was made. */
    async change(target: Membership, currentOrganisationId: string | null): Promise<boolean> {
      if (running || target.organisationId === currentOrganisationId) return false;
      running = true;
      try {
        const reply = await steps.post(target.organisationId);
        if (!succeeded(reply)) {
          steps.error(errorText(reply.body, SET_ACTIVE_FAILED, 'error'));
          return false;
        }
        steps.loading(typeof reply.body.message === 'string' && reply.body.message ? reply.body.message : SETTING_ACTIVE);
        steps.setActive(
          reply.body.organisationId ?? target.organisationId,
          target.organisation?.name ?? reply.body.organisationName ?? null
        );
        steps.navigate('/dashboard/');
        return true;
      } catch (error) {
        console.error('[organisation] Setting the active organisation failed:', error);
        steps.error(SET_ACTIVE_FAILED);
        return false;
      } finally {
        running = false;
      }
    }
  };
}
