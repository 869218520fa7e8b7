// Choices that keep what the contract holds: a type, status or organisation no longer offered
// (switched off for the project since) stays listed, so saving does not silently change it.

export function withCurrent<T extends { id: string; name: string }>(
  options: T[],
  current: { id: string; name: string } | null | undefined
): Array<T | (T & { id: string; name: string })> {
  if (!current || options.some((option) => option.id === current.id)) return options;
  return [...options, { ...current } as T];
}
