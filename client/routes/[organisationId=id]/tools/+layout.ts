import { loadToolsLayout } from '$foundation/context/layout-loads';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = async ({ params, parent }) => loadToolsLayout(params.organisationId, await parent());
