import { describe, expect, it } from 'vitest';
import { buildQrPdf, drawQrSheet, type QrPdfDocument } from './qr-pdf';
import { qrImageDataUrl } from './qr-image';

type Call = [string, ...unknown[]];

/** Records what is drawn; wraps text at `perLine` characters so line counts are known. */
function fakeDoc(perLine = 30): QrPdfDocument & { calls: Call[] } {
  const calls: Call[] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) => {
      calls.push([name, ...args]);
    };
  return {
    calls,
    internal: { pageSize: { getWidth: () => 210 } },
    setFont: record('setFont'),
    setFontSize: record('setFontSize'),
    setTextColor: record('setTextColor'),
    splitTextToSize: (text: string) => text.match(new RegExp(`.{1,${perLine}}`, 'g')) ?? [''],
    text: record('text'),
    addImage: record('addImage')
  };
}

/** Each drawing call with the font state it was drawn in. */
function drawn(calls: Call[]) {
  let font = '';
  let size = 0;
  let grey = 0;
  const out: { what: string; content: unknown; x: number; y: number; font: string; size: number; grey: number; rest: unknown[] }[] = [];
  for (const [name, ...args] of calls) {
    if (name === 'setFont') font = `${args[0]} ${args[1]}`;
    else if (name === 'setFontSize') size = args[0] as number;
    else if (name === 'setTextColor') grey = args[0] as number;
    else if (name === 'text') out.push({ what: 'text', content: args[0], x: args[1] as number, y: args[2] as number, font, size, grey, rest: args.slice(3) });
    else out.push({ what: name, content: args[0], x: args[2] as number, y: args[3] as number, font, size, grey, rest: args.slice(4) });
  }
  return out;
}

const sheet = {
  url: 'https://ostrel.example.com/org-1-p/prj-9/permits/register',
  title: 'Public Permits Register',
  label: 'Harbour Tower',
  sublabel: 'Scan to view the Permit Board',
  image: 'data:image/png;base64,AAAA'
};

describe('QR PDF sheet', () => {
  it('lays out label, sub-label, code, instruction and address down the page', () => {
    const doc = fakeDoc();
    drawQrSheet(doc, sheet);
    const centre = { align: 'center' };
    expect(drawn(doc.calls)).toEqual([
      { what: 'text', content: ['Harbour Tower'], x: 105, y: 30, font: 'helvetica bold', size: 22, grey: 0, rest: [centre] },
      // 30 + 1 line × 9 + 4
      { what: 'text', content: ['Scan to view the Permit Board'], x: 105, y: 43, font: 'helvetica normal', size: 12, grey: 100, rest: [centre] },
      // 43 + 1 × 6 + 6; a 150 mm square centred on a 210 mm page
      { what: 'addImage', content: sheet.image, x: 30, y: 55, font: 'helvetica normal', size: 12, grey: 100, rest: [150, 150] },
      { what: 'text', content: 'Scan to access', x: 105, y: 213, font: 'helvetica normal', size: 11, grey: 80, rest: [centre] },
      {
        what: 'text',
        content: ['https://ostrel.example.com/org', '-1-p/prj-9/permits/register'],
        x: 105,
        y: 221,
        font: 'helvetica normal',
        size: 9,
        grey: 150,
        rest: [centre]
      }
    ]);
  });

  it('wraps to the page width less the margins and advances by the wrapped lines', () => {
    const doc = fakeDoc(10);
    const widths: number[] = [];
    const split = doc.splitTextToSize;
    doc.splitTextToSize = (text, width) => (widths.push(width), split(text, width));
    drawQrSheet(doc, { ...sheet, label: 'Harbour Tower Stage Two', sublabel: undefined });
    const [heading, image, scan] = drawn(doc.calls);
    expect(widths[0]).toBe(170);
    expect(heading.content).toEqual(['Harbour To', 'wer Stage ', 'Two']);
    // Without a sub-label the code follows the heading: 30 + 3 × 9 + 4.
    expect(image.y).toBe(61);
    expect(scan.y).toBe(61 + 158);
  });

  it('heads the sheet with the title when there is no label', () => {
    const doc = fakeDoc(80);
    drawQrSheet(doc, { ...sheet, label: '' });
    expect(drawn(doc.calls)[0].content).toEqual(['Public Permits Register']);
  });

  it('makes an A4 portrait PDF with the texts on it', async () => {
    const image = await qrImageDataUrl(sheet.url);
    const blob = await buildQrPdf({ ...sheet, image });
    expect(blob.type).toBe('application/pdf');
    const text = new TextDecoder('latin1').decode(await blob.arrayBuffer());
    expect(text.startsWith('%PDF-')).toBe(true);
    // A4 in points.
    expect(text).toMatch(/\/MediaBox \[0 0 595\.2\d* 841\.8\d*\]/);
    expect(text).toContain('(Harbour Tower)');
    expect(text).toContain('(Scan to access)');
    expect(text).toContain('/Subtype /Image');
  });
});
