// A printable A4 sheet of a QR link: the label, the sub-label, the code and the address. The PDF
// library is large and most dialogs are never saved, so it loads on first use.

import { saveBlob } from '$foundation/api/download';

export interface QrSheet {
  url: string;
  title: string;
  label?: string;
  sublabel?: string;
  /** The QR image as a PNG data URL. */
  image: string;
}

/** The part of jsPDF the sheet uses, so the layout can be checked without the library. */
export interface QrPdfDocument {
  internal: { pageSize: { getWidth(): number } };
  setFont(fontName: string, fontStyle?: string): unknown;
  setFontSize(size: number): unknown;
  setTextColor(grey: number): unknown;
  splitTextToSize(text: string, maxWidth: number): string[];
  text(text: string | string[], x: number, y: number, options?: { align?: 'center' }): unknown;
  addImage(imageData: string, format: string, x: number, y: number, width: number, height: number): unknown;
}

const MARGIN = 20;
const TOP = 30;
const QR_SIZE = 150;
export const SCAN_TEXT = 'Scan to access';

const present = (text: string | undefined): text is string => !!text && text.trim() !== '';

/** Draws the sheet on a fresh A4 portrait page measured in millimetres. */
export function drawQrSheet(doc: QrPdfDocument, sheet: QrSheet): void {
  const pageWidth = doc.internal.pageSize.getWidth();
  const textWidth = pageWidth - 2 * MARGIN;
  const centre = pageWidth / 2;
  let y = TOP;

  doc.setFont('helvetica', 'bold');
  doc.setFontSize(22);
  doc.setTextColor(0);
  const heading = doc.splitTextToSize(present(sheet.label) ? sheet.label : sheet.title, textWidth);
  doc.text(heading, centre, y, { align: 'center' });
  y += heading.length * 9 + 4;

  doc.setFont('helvetica', 'normal');
  if (present(sheet.sublabel)) {
    doc.setFontSize(12);
    doc.setTextColor(100);
    const lines = doc.splitTextToSize(sheet.sublabel, textWidth);
    doc.text(lines, centre, y, { align: 'center' });
    y += lines.length * 6 + 6;
  }

  doc.addImage(sheet.image, 'PNG', centre - QR_SIZE / 2, y, QR_SIZE, QR_SIZE);
  y += 158;

  doc.setFontSize(11);
  doc.setTextColor(80);
  doc.text(SCAN_TEXT, centre, y, { align: 'center' });
  y += 8;

  doc.setFontSize(9);
  doc.setTextColor(150);
  doc.text(doc.splitTextToSize(sheet.url, textWidth), centre, y, { align: 'center' });
}

export async function buildQrPdf(sheet: QrSheet): Promise<Blob> {
  const { jsPDF } = await import('jspdf');
  const doc = new jsPDF({ orientation: 'portrait', unit: 'mm', format: 'a4' });
  drawQrSheet(doc, sheet);
  return doc.output('blob');
}

/** Saves the sheet as "{fileName}.pdf". */
export async function downloadQrPdf(sheet: QrSheet, fileName: string): Promise<void> {
  saveBlob(await buildQrPdf(sheet), `${fileName}.pdf`);
}
