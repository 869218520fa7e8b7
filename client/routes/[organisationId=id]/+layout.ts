import { loadOrganisationLayout } from '$foundation/context/layout-loads';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = async ({ params, parent }) => loadOrganisationLayout(params.organisationId, await parent());
