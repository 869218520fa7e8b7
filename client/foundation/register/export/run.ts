// The two export actions of the register toolbar.

import type { Table } from '@tanstack/table-core';
import { saveBlob } from '$foundation/api/download';
import { exportColumns, exportRows } from './columns';
import { csvBlob } from './csv';
import { buildPdf } from './pdf';

function snapshot(table: Table<any>) {
  const columns = exportColumns(table);
  return { headers: columns.map((column) => column.header), rows: exportRows(table, columns) };
}

export function exportCsv(table: Table<any>, exportFileName: string): void {
  const { headers, rows } = snapshot(table);
  saveBlob(csvBlob(headers, rows), `${exportFileName}.csv`);
}

export async function exportPdf(table: Table<any>, exportFileName: string, exportTitle?: string): Promise<void> {
  // Taken before the library loads, so the file shows the table as it was when the user asked.
  const { headers, rows } = snapshot(table);
  const blob = await buildPdf({ headers, rows, title: exportTitle });
  saveBlob(blob, `${exportFileName}.pdf`);
}
