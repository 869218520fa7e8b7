// Business numbers are typed with spaces, hyphens and dots as people read them aloud; the
// characters in between are what identifies a business, so searches and length rules use those.

/** The most characters a business number may keep once cleaned. */
export const BUSINESS_NUMBER_MAX = 50;

/** "41 602-118.953" → "41602118953". */
export function cleanBusinessNumber(value: string | null | undefined): string {
  return (value ?? '').replace(/[\s.-]+/g, '');
}
