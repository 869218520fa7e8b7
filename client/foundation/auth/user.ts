// The signed-in user as every reply carries it, and the name the interface shows for them.

export interface User {
  id: string;
  email: string;
  firstName?: string | null;
  lastName?: string | null;
  jobTitle?: string | null;
  phoneNumber?: string | null;
  dateOfBirth?: string | null;
  avatarUrl?: string | null;
  organisationId?: string | null;
  verified?: boolean;
}

export function displayName(user: Pick<User, 'firstName' | 'lastName'> | null | undefined): string {
  const parts = [user?.firstName, user?.lastName].map((part) => part?.trim() ?? '').filter(Boolean);
  return parts.length > 0 ? parts.join(' ') : 'Guest';
}
