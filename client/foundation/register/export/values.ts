// How one cell value reads as text in an exported file. CSV and PDF share the rule so both files
// show the same words for the same register.

/** Dates are shown the way people here read them (day/month/year), in the viewer's own zone. */
export const EXPORT_LOCALE = 'en-AU';

export function formatExportDate(date: Date): string {
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString(EXPORT_LOCALE);
}

export function exportText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value);
  if (value instanceof Date) return formatExportDate(value);
  try {
    return JSON.stringify(value) ?? '';
  } catch {
    // A value that refers to itself cannot be written as JSON; its plain text is better than no file.
    return String(value);
  }
}
