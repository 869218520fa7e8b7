import { loadContractLayout } from '$commercial/contracts/record/load';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = ({ params, depends }) =>
  loadContractLayout(params.organisationId, params.projectId, params.contractId, depends);
