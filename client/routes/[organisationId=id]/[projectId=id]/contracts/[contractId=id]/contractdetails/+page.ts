import { loadContractDetails } from '$commercial/contracts/details/load';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params, depends }) =>
  loadContractDetails({ organisationId: params.organisationId, projectId: params.projectId, contractId: params.contractId }, depends);
