// Where an organisation's or a project's stored logo or photo is fetched from. The value is what
// the service stores: a full URL, a service image path, a bare storage key, or nothing.

export type ImageOwner = 'organisation' | 'project';

const NO_IMAGE = new Set(['', 'building']);

/** The service path (or outside URL) of a stored image, or null when the value means "no image". */
export function imagePath(value: string | null | undefined, owner: ImageOwner = 'organisation'): string | null {
  const stored = value?.trim() ?? '';
  if (NO_IMAGE.has(stored.toLowerCase())) return null;
  if (stored.startsWith('http')) return stored;
  if (stored.startsWith('/api/organisations/image/') || stored.startsWith('/api/projects/image/')) return stored;
  if (stored.startsWith('organisations/')) return `/api/organisations/image/${stored}`;
  if (stored.startsWith('projects/')) return `/api/projects/image/${stored}`;
  // A bare key without a known area belongs to whoever owns it; organisations keep the rest.
  return owner === 'project' ? `/api/projects/image/${stored}` : `/api/organisations/image/${stored}`;
}
