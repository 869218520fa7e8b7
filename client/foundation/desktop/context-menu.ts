// The web view's own context menu (Back, Reload, Inspect...) only makes sense where text is edited.

const TEXT_INPUT_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number', '']);

/** Whether a context menu may open over `target`: inside text inputs, text areas and editable content. */
export function allowsContextMenu(target: EventTarget | null): boolean {
  const node = target as Node | null;
  const element = node && node.nodeType === 3 ? node.parentElement : (target as Element | null);
  if (!element || typeof element.closest !== 'function') return false;
  if (element.closest('textarea')) return true;
  const input = element.closest('input');
  if (input) return TEXT_INPUT_TYPES.has((input.getAttribute('type') ?? '').toLowerCase());
  return (element as HTMLElement).isContentEditable === true || element.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}
