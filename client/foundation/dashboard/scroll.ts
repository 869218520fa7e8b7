// Brings a page back to its top, whichever box scrolls it: the window or a shell's own pane.

export function scrollToTop(element: Element | null | undefined): void {
  for (let node = element?.parentElement; node; node = node.parentElement) {
    if (node.scrollTop > 0) node.scrollTop = 0;
  }
  if (typeof window !== 'undefined' && typeof window.scrollTo === 'function') window.scrollTo({ top: 0 });
}
