// Return paths arrive from outside (a deep link, a service reply); only paths of this client
// are followed, never another origin or a script URL.

const UNSAFE_SCHEME = /^[\s/\\]*(javascript|data|vbscript):/i;

export function safeReturnPath(value: unknown, fallback = '/'): string {
  if (typeof value !== 'string') return fallback;
  if (!value.startsWith('/') || value.startsWith('//') || value.startsWith('/\\')) return fallback;
  if (UNSAFE_SCHEME.test(value)) return fallback;
  return value;
}
