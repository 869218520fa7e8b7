import { loadDashboard } from '$foundation/dashboard/api';
import type { PageLoad } from './$types';

export const load: PageLoad = () => loadDashboard({});
