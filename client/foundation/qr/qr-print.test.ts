// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { printQrCode, qrPrintHtml } from './qr-print';

const page = {
  url: 'https://ostrel.example.com/o-p/p/sds?a=1&b=2',
  title: 'Public SDS Register',
  label: 'Tower <b>One</b>',
  sublabel: 'Scan "here" & go',
  image: 'data:image/png;base64,AAAA'
};

function parse(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

describe('printed QR page', () => {
  it('prints label, sub-label and address as text, never as markup', () => {
    const printed = parse(qrPrintHtml(page));
    expect(printed.querySelector('b')).toBeNull();
    expect(printed.querySelector('.label')?.textContent).toBe('Tower <b>One</b>');
    expect(printed.querySelector('.sublabel')?.textContent).toBe('Scan "here" & go');
    expect(printed.querySelector('.url')?.textContent).toBe(page.url);
    expect(printed.title).toBe('QR Code - Tower <b>One</b>');
    const image = printed.querySelector('img');
    expect(image?.getAttribute('src')).toBe(page.image);
    expect([image?.getAttribute('width'), image?.getAttribute('height')]).toEqual(['300', '300']);
  });

  it('cannot be broken out of through an attribute', () => {
    const printed = parse(qrPrintHtml({ ...page, title: 'x" onerror="alert(1)', image: '" onload="alert(1)' }));
    const image = printed.querySelector('img');
    expect(image?.getAttribute('onerror')).toBeNull();
    expect(image?.getAttribute('onload')).toBeNull();
    expect(image?.getAttribute('alt')).toBe('x" onerror="alert(1) QR Code');
  });

  it('falls back to the title and leaves out a missing sub-label', () => {
    const printed = parse(qrPrintHtml({ ...page, label: undefined, sublabel: '' }));
    expect(printed.title).toBe('QR Code - Public SDS Register');
    expect(printed.querySelector('.label')?.textContent).toBe('Public SDS Register');
    expect(printed.querySelector('.sublabel')).toBeNull();
  });

  it('keeps the requested print styles', () => {
    const style = parse(qrPrintHtml(page)).querySelector('style')?.textContent ?? '';
    expect(style).toContain('padding: 40px 20px');
    expect(style).toMatch(/@media print \{ body \{ padding: 60px 20px; \} \}/);
    expect(style).toContain('word-break: break-all');
  });
});

describe('printing through a hidden frame', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  /** The frame printQrCode added, with the frame window's print replaced. */
  function printedFrame(print: () => void = () => {}) {
    const frame = document.querySelector('iframe')!;
    vi.spyOn(frame.contentWindow!, 'focus').mockImplementation(() => {});
    return { frame, print: vi.spyOn(frame.contentWindow!, 'print').mockImplementation(print) };
  }

  /** Puts the frame's page in place as a browser does with `srcdoc`, then reports it loaded. */
  function loadPage(frame: HTMLIFrameElement) {
    const doc = frame.contentDocument!;
    doc.open();
    doc.write(frame.srcdoc);
    doc.close();
    frame.dispatchEvent(new Event('load'));
  }

  it('prints once the page has loaded, opens no window and removes the frame afterwards', () => {
    const open = vi.spyOn(window, 'open');
    expect(printQrCode(page)).toBe(true);
    const { frame, print } = printedFrame();
    expect(frame.getAttribute('aria-hidden')).toBe('true');
    expect(frame.style.width).toBe('0px');

    // The frame's first, empty document is not the page.
    frame.dispatchEvent(new Event('load'));
    expect(print).not.toHaveBeenCalled();

    loadPage(frame);
    expect(print).toHaveBeenCalledOnce();
    expect(frame.contentDocument?.querySelector('.label')?.textContent).toBe('Tower <b>One</b>');
    frame.dispatchEvent(new Event('load'));
    expect(print).toHaveBeenCalledOnce();

    frame.contentWindow!.dispatchEvent(new Event('afterprint'));
    vi.runOnlyPendingTimers();
    expect(document.querySelector('iframe')).toBeNull();
    expect(open).not.toHaveBeenCalled();
  });

  it('removes the frame even when the browser never says the print is over', () => {
    printQrCode(page);
    const { frame } = printedFrame();
    loadPage(frame);
    expect(document.querySelector('iframe')).not.toBeNull();
    vi.advanceTimersByTime(60_000);
    expect(document.querySelector('iframe')).toBeNull();
  });

  it('removes the frame when printing fails', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    printQrCode(page);
    const { frame } = printedFrame(() => {
      throw new Error('no printer');
    });
    loadPage(frame);
    expect(document.querySelector('iframe')).toBeNull();
  });
});
