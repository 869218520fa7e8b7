// The badge styles a status may carry. A style the client does not know (stored by an older
// client, or typed in elsewhere) shows and edits as "Default" rather than as nothing.

import type { BadgeStyle } from './types';

export const BADGE_STYLES: ReadonlyArray<{ value: BadgeStyle; label: string }> = [
  { value: 'default', label: 'Default' },
  { value: 'secondary', label: 'Secondary' },
  { value: 'destructive', label: 'Destructive' },
  { value: 'warning', label: 'Warning' },
  { value: 'success', label: 'Success' },
  { value: 'outline', label: 'Outline' }
];

export function badgeStyleOf(value: unknown): BadgeStyle {
  return BADGE_STYLES.find((style) => style.value === value)?.value ?? 'default';
}

export function badgeStyleLabel(value: unknown): string {
  const style = badgeStyleOf(value);
  return BADGE_STYLES.find((entry) => entry.value === style)?.label ?? 'Default';
}
