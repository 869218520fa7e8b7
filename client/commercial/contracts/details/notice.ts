// The one-time notice a newly created contract opens with (`?success=created`).

export const CREATED_MESSAGE = 'Contract created successfully';

/** The message and the address without the query; null when the address carries none. */
export function createdNotice(url: URL): { message: string; cleaned: URL } | null {
  if (url.searchParams.get('success') !== 'created') return null;
  const cleaned = new URL(url);
  cleaned.searchParams.delete('success');
  return { message: CREATED_MESSAGE, cleaned };
}
