// Whether the organisation in view hosts projects, and whether it is the user's own (primary)
// one. Both decide which parts of the navigation show; an unknown answer shows them, since the
// service refuses what the user may not do.

export interface HostFlagsData {
  isHostAccountType?: boolean | null;
  isHostOrganisation?: boolean | null;
}

export function isHostContext(data: HostFlagsData): boolean {
  if (typeof data.isHostAccountType === 'boolean') return data.isHostAccountType;
  if (typeof data.isHostOrganisation === 'boolean') return data.isHostOrganisation;
  return true;
}

export interface PrimaryFlagsData {
  isUsersPrimaryOrganisation?: boolean | null;
  inContext: boolean;
  userOrganisationId?: string | null;
  routeOrganisationId?: string;
}

export function isPrimaryOrganisation(data: PrimaryFlagsData): boolean {
  if (typeof data.isUsersPrimaryOrganisation === 'boolean') return data.isUsersPrimaryOrganisation;
  if (data.inContext && data.userOrganisationId !== undefined && data.routeOrganisationId) {
    return data.userOrganisationId === data.routeOrganisationId;
  }
  return true;
}
