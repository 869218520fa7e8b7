import { loadOrganisationDirectory } from '$admin/directory/organisations/load';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params, depends }) => loadOrganisationDirectory(params.organisationId, depends);
