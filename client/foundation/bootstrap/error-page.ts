// What the error page says for each status, and when a native build leaves it for sign-in.

export interface ErrorCopy {
  heading: string;
  line: string;
}

const COPY: Record<number, ErrorCopy> = {
  404: { heading: 'Page Not Found', line: "The page you're looking for doesn't exist." },
  403: { heading: 'Access Denied', line: "You don't have permission to access this resource." },
  410: { heading: 'Link Expired', line: 'This link has expired and is no longer accessible.' },
  500: { heading: 'Server Error', line: 'Something went wrong. Please try again later.' }
};

const OTHER: ErrorCopy = {
  heading: 'Something went wrong',
  line: 'Please try again or contact support if the problem persists.'
};

export function errorCopy(status: number): ErrorCopy {
  return COPY[status] ?? OTHER;
}

/**
 * On the native builds a server error usually means the session is gone; sign-in starts over.
 * Never from a sign-in page itself, which would loop.
 */
export function redirectsToSignIn(status: number, pathname: string, native: boolean): boolean {
  if (!native || status !== 500) return false;
  return !(pathname === '/auth' || pathname.startsWith('/auth/'));
}
