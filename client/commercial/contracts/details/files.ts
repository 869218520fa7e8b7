// The contract's uploaded files: where a file is stored, the id of a row still uploading, how its
// size reads and whether it opens in a preview.

import { recordFileKey } from '$foundation/api/storage';

/** Files of a contract are stored under `contracts/{contractId}/{random id}-{sanitized name}`. */
export const contractFileKey = (contractId: string, fileName: string) => recordFileKey('contracts', contractId, fileName);

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

/** `file_{epoch ms}_{9 random base-36 characters}`: a row that has no id from the service yet. */
export function localFileId(now: number = Date.now(), random: () => number = Math.random): string {
  let tail = '';
  for (let index = 0; index < 9; index += 1) tail += BASE36[Math.min(35, Math.floor(random() * 36))];
  return `file_${now}_${tail}`;
}

const UNITS = ['B', 'KB', 'MB', 'GB'] as const;
const STEP = 1024;

/** "512 B", "1.0 KB", "1.5 KB", "12 MB": steps of 1024, one decimal below 10 (never for bytes); "" for no size. */
export function fileSizeText(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes < 0) return '';
  let unit = 0;
  let value = bytes;
  while (unit < UNITS.length - 1 && value >= STEP) {
    value /= STEP;
    unit += 1;
  }
  if (unit === 0) return `${Math.round(value)} B`;
  // A value that rounds up to 10 is shown whole: "10 KB", never "10.0 KB".
  const decimal = Math.round(value * 10) / 10;
  const text = decimal < 10 ? decimal.toFixed(1) : String(Math.round(value));
  return `${text} ${UNITS[unit]}`;
}

export type PreviewKind = 'image' | 'pdf' | 'sheet' | 'csv';

const PREVIEWS: Record<string, PreviewKind> = {
  pdf: 'pdf',
  jpg: 'image',
  jpeg: 'image',
  png: 'image',
  gif: 'image',
  webp: 'image',
  xlsx: 'sheet',
  xls: 'sheet',
  csv: 'csv'
};

function extension(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? '' : fileName.slice(dot + 1).trim().toLowerCase();
}

/** How a file opens in the preview, by its extension; null for files offered as a download only. */
export function previewKindOf(fileName: string | null | undefined): PreviewKind | null {
  return PREVIEWS[extension(fileName ?? '')] ?? null;
}

/** The type a preview's bytes are shown as when the service gave none that fits. */
export function previewType(fileName: string, given: string | null | undefined): string {
  const ext = extension(fileName);
  const type = (given ?? '').trim().toLowerCase();
  if (PREVIEWS[ext] === 'image') return type.startsWith('image/') ? type : `image/${ext === 'jpg' ? 'jpeg' : ext}`;
  if (ext === 'pdf') return 'application/pdf';
  return type || 'application/octet-stream';
}
