// The service calls of sign-in, sign-up, verification, the first-run wizard and the sample
// project, all through the one request helper. Each returns the status and the parsed body (null
// when the body is not JSON); the pages decide what the user reads.

import { apiFetch } from '$foundation/api/fetch';
import { fileForm } from '$foundation/api/storage';
import type { FailureReply } from './forms';
import type { User } from './user';

export interface Reply<T> {
  ok: boolean;
  status: number;
  body: (T & FailureReply) | null;
}

async function read<T>(response: Response): Promise<Reply<T>> {
  let body: (T & FailureReply) | null = null;
  try {
    body = (await response.json()) as T & FailureReply;
  } catch {
    body = null;
  }
  return { ok: response.ok, status: response.status, body };
}

async function call<T>(path: string, init: RequestInit = {}): Promise<Reply<T>> {
  return read<T>(await apiFetch(path, init));
}

const post = <T>(path: string, body: unknown = {}) => call<T>(path, { method: 'POST', body: JSON.stringify(body) });
const get = <T>(path: string) => call<T>(path, { method: 'GET', headers: { Accept: 'application/json' } });

/** True when the call went through and the service said so. */
export function succeeded<T>(reply: Reply<T>): reply is Reply<T> & { body: T & FailureReply } {
  return reply.ok && reply.body?.success === true;
}

export interface RedirectReply {
  success: boolean;
  redirectTo?: string;
}

export interface Credentials {
  email: string;
  password: string;
  returnTo: string;
}

export const logIn = (form: Credentials) => post<RedirectReply>('/api/auth/login', form);
export const signUp = (form: Credentials) => post<RedirectReply>('/api/auth/signup', form);
export const requestPasswordReset = (email: string) => post<{ success: boolean }>('/api/auth/reset-password', { email });
export const confirmPasswordReset = (form: { token: string; password: string; confirmPassword: string }) =>
  post<RedirectReply>('/api/auth/reset-password/confirm', form);
export const verifyEmail = (form: { email: string; token: string }) => post<RedirectReply>('/api/auth/verify-email', form);
export const sendVerificationCode = (email: string) => post<{ success: boolean }>('/api/auth/send-otp', { email });
export const postSignOut = () => call<{ success: boolean }>('/api/auth/signout', { method: 'POST' });

export interface ExternalAccount {
  email: string;
  name?: string | null;
}
export interface OAuthInfo {
  success: boolean;
  google?: ExternalAccount | null;
  microsoft?: ExternalAccount | null;
  apple?: ExternalAccount | null;
}
export const fetchOAuthInfo = () => get<OAuthInfo>('/api/auth/oauth-info');

export const exchangeToken = (token: string) => post<{ success: boolean; returnTo?: string }>('/api/auth/exchange-token', { token });
export const requestDeviceToken = () => post<{ success: boolean; deviceToken?: string }>('/api/auth/device-token', {});
export const restoreSessionWith = (deviceToken: string) =>
  post<{ success: boolean; newDeviceToken?: string }>('/api/auth/restore-session', { deviceToken });

export const postTimeZone = (timezone: string) => post<{ success: boolean }>('/api/settings/timezone', { timezone });

export interface OnboardingLayout {
  success: boolean;
  user?: User;
  organisationName?: string | null;
  redirectTo?: string;
}
export const fetchOnboardingLayout = () => get<OnboardingLayout>('/api/onboarding/layout');

export interface ProfileForm {
  firstName: string;
  lastName: string;
  jobTitle: string;
  phoneNumber: string;
  complete: boolean;
}
export const saveProfile = (form: ProfileForm) => post<{ success: boolean; user?: User }>('/api/onboarding/profile', form);

export interface Application {
  id: string;
  organisationName: string;
  status: string;
  message?: string | null;
  adminResponse?: string | null;
  dateCreated?: string;
  dateReviewed?: string | null;
}
export const fetchApplications = () => get<{ success: boolean; applications?: Application[] }>('/api/user/applications');

export interface OrganisationMatch {
  id: string;
  name: string;
  description?: string | null;
  businessNumber?: string | null;
  address?: { city?: string | null; state?: string | null; country?: string | null } | null;
}
export const searchOrganisations = (name: string) =>
  get<{ success: boolean; organisations?: OrganisationMatch[] }>(`/api/organisations/search?${new URLSearchParams({ name })}`);
export const requestToJoin = (organisationId: string) => post<{ success: boolean }>('/api/organisations/join', { organisationId });

const AVATAR_PATH = '/api/settings/account/profile/avatar';
/** The raw response, so a failed upload's words can be read the way every upload's are. */
export const uploadAvatar = (image: Blob, fileName: string) => apiFetch(AVATAR_PATH, { method: 'POST', body: fileForm(image, fileName) });
export const removeAvatar = () => call<{ success: boolean }>(AVATAR_PATH, { method: 'DELETE' });

/** The raw response: either a JSON reply or a stream of progress lines. */
export function startDemoSeed(force?: string | null): Promise<Response> {
  const query = force ? `?${new URLSearchParams({ force })}` : '';
  return apiFetch(`/api/demo/seed${query}`, { method: 'POST' });
}
