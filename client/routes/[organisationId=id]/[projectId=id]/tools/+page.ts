import { redirect } from '@sveltejs/kit';
import type { PageLoad } from './$types';

// The sidebar's "Tools" entry opens the first tool page.
export const load: PageLoad = ({ params }) => {
  redirect(307, `/${params.organisationId}/${params.projectId}/tools/budget-codes`);
};
