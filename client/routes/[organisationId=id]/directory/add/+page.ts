import { loadOrganisationCandidates } from '$admin/directory/organisations/load';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params, depends }) => loadOrganisationCandidates(params.organisationId, depends);
