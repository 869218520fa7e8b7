import { redirect } from '@sveltejs/kit';
import type { PageLoad } from './$types';

// The sidebar's organisation entries name the people page and its invite action; the organisation's
// directory lists its people at `/directory`, and people are added from `/directory/add`.
export const load: PageLoad = ({ params, url }) => {
  const invite = url.searchParams.get('invite') === 'true';
  redirect(307, `/${params.organisationId}/directory${invite ? '/add' : ''}`);
};
