// A service id in a path: 1 to 64 URL-safe characters. Files such as `/favicon.ico` never match,
// so they are never taken for an organisation.
import type { ParamMatcher } from '@sveltejs/kit';

const ID = /^[A-Za-z0-9_-]{1,64}$/;

export const match = ((param: string): param is string => ID.test(param)) satisfies ParamMatcher;
