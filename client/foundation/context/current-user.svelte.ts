// The signed-in user and their active organisation, fed from the root layout data. Changing the
// active organisation updates it at once, before the dashboard reloads.

import type { User } from '$foundation/auth/user';
import type { ActiveOrganisation } from './types';

export interface RootDataLike {
  user?: Record<string, unknown> | null;
  header?: { userActiveOrganisation?: Record<string, unknown> | null } | unknown;
}

class CurrentUserStore {
  user = $state<User | null>(null);
  organisationId = $state<string | null>(null);
  orgName = $state<string | null>(null);
  activeOrganisation = $state<ActiveOrganisation | null>(null);

  setFromLayout(data: RootDataLike | null | undefined): void {
    const user = (data?.user ?? null) as User | null;
    const header = data?.header as { userActiveOrganisation?: ActiveOrganisation | null } | undefined;
    const active = header?.userActiveOrganisation ?? null;
    this.user = user;
    this.activeOrganisation = active;
    this.organisationId = active?.id ?? user?.organisationId ?? null;
    this.orgName = active?.name ?? null;
  }

  setActive(organisationId: string, orgName: string | null): void {
    this.organisationId = organisationId;
    this.orgName = orgName;
  }
}

export type { CurrentUserStore };
export const currentUser = new CurrentUserStore();
