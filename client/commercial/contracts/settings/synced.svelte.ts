// An editable copy of what the service sent. A reload that brings the same values keeps the edits
// in progress; one that brings different values (the service's answer to a save) replaces them.

export function syncedCopy<T>(source: () => T): { value: T } {
  const copy = (value: T): T => JSON.parse(JSON.stringify(value)) as T;
  const first = source();
  const state = $state({ value: copy(first) });
  let shown = JSON.stringify(first);
  $effect.pre(() => {
    const next = source();
    const key = JSON.stringify(next);
    if (key !== shown) {
      shown = key;
      state.value = copy(next);
    }
  });
  return state;
}
