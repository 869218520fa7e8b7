import { loadContractsRegister } from '$commercial/contracts/register/load';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params, depends }) => loadContractsRegister(params.organisationId, params.projectId, depends);
