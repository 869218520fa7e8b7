// The two size formats: the attach dialog's ("1.5 MB") and the attachment list's compact one
// ("1.5MB").

const UNITS = ['B', 'KB', 'MB', 'GB'] as const;
const KIB = 1024;
const MIB = KIB * KIB;

function usable(bytes: number | null | undefined): bytes is number {
  return typeof bytes === 'number' && Number.isFinite(bytes) && bytes >= 0;
}

/** "0 B", "512 B", "2 KB", "1.5 MB": the largest unit not above the value, one decimal at most. */
export function formatDialogSize(bytes: number | null | undefined): string {
  if (!usable(bytes)) return '';
  if (bytes === 0) return '0 B';
  // Counted, not taken from a logarithm, so exact powers of 1024 never fall a unit short.
  let power = 0;
  while (power < UNITS.length - 1 && bytes >= KIB ** (power + 1)) power += 1;
  const value = Math.round((bytes / KIB ** power) * 10) / 10;
  return `${value} ${UNITS[power]}`;
}

/** "512B", "13KB", "2.4MB". */
export function formatListSize(bytes: number | null | undefined): string {
  if (!usable(bytes)) return '';
  if (bytes < KIB) return `${Math.round(bytes)}B`;
  if (bytes < MIB) return `${Math.round(bytes / KIB)}KB`;
  return `${(bytes / MIB).toFixed(1)}MB`;
}
