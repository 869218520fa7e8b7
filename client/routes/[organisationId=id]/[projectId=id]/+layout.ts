import { loadProjectLayout } from '$foundation/context/layout-loads';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = async ({ params, parent }) =>
  loadProjectLayout(params.organisationId, params.projectId, await parent());
