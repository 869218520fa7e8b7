// PDF files of a register: a landscape page with the title, when and how many, then the table.
// The PDF library is large and most visits never export, so it loads on first use.

import { exportText, formatExportDate } from './values';

const MARGIN = 14;
const TITLE_SIZE = 16;
const INFO_SIZE = 9;
const INFO_GREY = 100;
const TABLE_SIZE = 8;
const CELL_PADDING = 2;
const HEADER_FILL: [number, number, number] = [51, 51, 51];
/** Longer cells would stretch one row over the page; the file is an overview, not the record. */
export const PDF_CELL_LIMIT = 50;

/** Cuts by characters, not UTF-16 units, so a cut never splits a character in two. */
export function cutCell(text: string): string {
  if (text.length <= PDF_CELL_LIMIT) return text;
  const characters = Array.from(text);
  return characters.length > PDF_CELL_LIMIT ? `${characters.slice(0, PDF_CELL_LIMIT).join('')}...` : text;
}

export function pdfCell(value: unknown): string {
  return cutCell(exportText(value));
}

export function rowCountText(count: number): string {
  return `${count} ${count === 1 ? 'row' : 'rows'}`;
}

export interface PdfInput {
  headers: string[];
  rows: unknown[][];
  title?: string;
  /** When the file was made; now unless given. */
  generatedAt?: Date;
}

export async function buildPdf({ headers, rows, title, generatedAt = new Date() }: PdfInput): Promise<Blob> {
  const [{ jsPDF }, { autoTable }] = await Promise.all([import('jspdf'), import('jspdf-autotable')]);
  const doc = new jsPDF({ orientation: 'landscape' });
  const pageWidth = doc.internal.pageSize.getWidth();
  let y = MARGIN;

  if (title) {
    doc.setFontSize(TITLE_SIZE);
    doc.text(title, MARGIN, y + 4);
    y += 10;
  }
  doc.setFontSize(INFO_SIZE);
  doc.setTextColor(INFO_GREY);
  doc.text(`Generated ${formatExportDate(generatedAt)}`, MARGIN, y);
  doc.text(rowCountText(rows.length), pageWidth - MARGIN, y, { align: 'right' });
  doc.setTextColor(0);

  autoTable(doc, {
    head: [headers],
    body: rows.map((cells) => cells.map(pdfCell)),
    startY: y + 4,
    margin: MARGIN,
    theme: 'grid',
    styles: { fontSize: TABLE_SIZE, cellPadding: CELL_PADDING },
    headStyles: { fillColor: HEADER_FILL, textColor: 255, fontStyle: 'bold' }
  });
  return doc.output('blob');
}
