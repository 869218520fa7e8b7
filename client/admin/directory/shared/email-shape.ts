// Whether typed text is shaped like an e-mail address: a run without spaces or at signs, an at
// sign, a run, a dot, a run. Good enough to decide when a lookup is worth asking for; the service
// has the last word on what an address is.

const SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function looksLikeEmail(text: string | null | undefined): boolean {
  return typeof text === 'string' && SHAPE.test(text.trim());
}
