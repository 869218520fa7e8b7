// The client renders only in the page: the desktop host and the local service both serve the
// same static build, and every page fetches its own data.
export const ssr = false;
export const prerender = false;
