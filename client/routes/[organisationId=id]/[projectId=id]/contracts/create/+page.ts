import { loadCreateData } from '$commercial/contracts/create/load';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params, depends }) => loadCreateData(params.organisationId, params.projectId, depends);
