import { loadApprovals } from '$commercial/workflows/load';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params, depends }) => loadApprovals(params.organisationId, params.projectId, depends);
