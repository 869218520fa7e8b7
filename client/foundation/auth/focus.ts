/** Puts the keyboard on an element once it is in the page (the first field of a form). */
export function focusOnMount(node: HTMLElement): void {
  queueMicrotask(() => node.focus());
}
