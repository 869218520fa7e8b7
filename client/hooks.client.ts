// The application entry: runs once per page load, before the router renders anything.

import type { HandleClientError } from '@sveltejs/kit';
import { logDiagnostics } from '$foundation/bootstrap/diagnostics';
import { installPageDataInterceptor } from '$foundation/bootstrap/page-data-interceptor';
import { isNative } from '$foundation/platform/platform';

logDiagnostics();
if (isNative()) installPageDataInterceptor(window);

export const handleError: HandleClientError = ({ error, message }) => {
  console.error('[router] Unhandled error:', error);
  return { message: message || 'An unexpected error occurred' };
};
