// Printing a QR link. The page goes into a hidden frame of this page rather than a new window:
// the desktop host turns every new window into an independent application window, and browsers
// block pop-ups. The frame prints once its page (and the image in it) has loaded, then goes.

export interface QrPrintPage {
  url: string;
  title: string;
  label?: string;
  sublabel?: string;
  /** The QR image as a PNG data URL. */
  image: string;
}

const PAGE_ID = 'qr-print-page';
/** When the browser never says the print is over, the frame goes after this long. */
const REMOVE_AFTER_MS = 60_000;

const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => ESCAPES[character]);
}

const present = (text: string | undefined): text is string => !!text && text.trim() !== '';

export function printTitle(page: Pick<QrPrintPage, 'label' | 'title'>): string {
  return `QR Code - ${present(page.label) ? page.label : page.title}`;
}

/** The printed page; every text in it is escaped, so a label is printed as written. */
export function qrPrintHtml(page: QrPrintPage): string {
  const heading = present(page.label) ? page.label : page.title;
  const sublabel = present(page.sublabel) ? `<p class="sublabel">${escapeHtml(page.sublabel)}</p>` : '';
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>${escapeHtml(printTitle(page))}</title>
<style>
  body { margin: 0; padding: 40px 20px; text-align: center; color: #000; background: #fff;
    font-family: system-ui, -apple-system, 'Segoe UI', Roboto, 'Helvetica Neue', Arial, sans-serif; }
  .label { margin: 0 0 8px; font-size: 24px; font-weight: 600; }
  .sublabel { margin: 0 0 20px; font-size: 14px; color: #666; }
  .code { display: block; width: 300px; height: 300px; margin: 0 auto; }
  .url { margin: 16px 0 0; font-size: 11px; color: #999; word-break: break-all; }
  @media print { body { padding: 60px 20px; } }
</style>
</head>
<body>
<main id="${PAGE_ID}">
<h1 class="label">${escapeHtml(heading)}</h1>
${sublabel}
<img class="code" src="${escapeHtml(page.image)}" width="300" height="300" alt="${escapeHtml(`${page.title} QR Code`)}">
<p class="url">${escapeHtml(page.url)}</p>
</main>
</body>
</html>`;
}

/**
 * Prints the page through a hidden frame. Returns false when the frame could not be made (the
 * page is not in a document); nothing is shown then.
 */
export function printQrCode(page: QrPrintPage, doc: Document = document): boolean {
  if (!doc.body) return false;
  const frame = doc.createElement('iframe');
  frame.title = printTitle(page);
  frame.tabIndex = -1;
  frame.setAttribute('aria-hidden', 'true');
  // Not display:none: some engines neither lay out nor print a frame that is not rendered.
  frame.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;opacity:0;pointer-events:none;';

  let timer: ReturnType<typeof setTimeout> | undefined;
  let printed = false;
  const remove = () => {
    clearTimeout(timer);
    frame.remove();
  };

  frame.addEventListener('load', () => {
    const view = frame.contentWindow;
    // A frame may report its first, empty document before the page arrives.
    if (printed || !view || !frame.contentDocument?.getElementById(PAGE_ID)) return;
    printed = true;
    view.addEventListener('afterprint', () => setTimeout(remove, 0), { once: true });
    try {
      view.focus();
      view.print();
    } catch (failure) {
      console.error('[qr] print failed', failure);
      remove();
      return;
    }
    timer = setTimeout(remove, REMOVE_AFTER_MS);
  });

  frame.srcdoc = qrPrintHtml(page);
  doc.body.append(frame);
  return true;
}
