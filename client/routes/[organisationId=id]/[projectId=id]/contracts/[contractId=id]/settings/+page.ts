import { loadContractSettings } from '$commercial/contracts/settings/load';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params, depends, parent }) =>
  loadContractSettings(
    { organisationId: params.organisationId, projectId: params.projectId, contractId: params.contractId },
    depends,
    parent as () => Promise<Record<string, unknown>>
  );
