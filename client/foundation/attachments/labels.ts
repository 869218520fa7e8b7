// What the attachment list shows for each item: its title, its sub-line, whether it can be
// previewed, and where a reference opens.

import type { Attachment, ResolvedReference } from './api';
import { FILE_TYPE, referenceTypeLabel } from './reference-types';
import { formatListSize } from './sizes';

type Item = Pick<Attachment, 'referenceType' | 'referenceId' | 'fileName' | 'fileSize' | 'contentType'>;

const SEPARATOR = ' · ';

function text(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/** A link to another record, as opposed to an uploaded file. */
export function isReference(item: Pick<Attachment, 'referenceType' | 'referenceId'>): boolean {
  return item.referenceType !== FILE_TYPE && text(item.referenceId) !== '';
}

/** "{number} — {name}", either alone, else the name the attachment was saved under. */
export function referenceTitle(resolved: Pick<ResolvedReference, 'displayNumber' | 'displayName'> | undefined, fileName: string): string {
  const number = text(resolved?.displayNumber);
  const name = text(resolved?.displayName);
  if (number && name) return `${number} — ${name}`;
  return number || name || fileName;
}

export function attachmentTitle(item: Item, resolved?: ResolvedReference): string {
  const fileName = text(item.fileName);
  if (!isReference(item)) return fileName || 'Untitled file';
  return referenceTitle(resolved, fileName) || referenceTypeLabel(item.referenceType);
}

/** "pdf" for "application/pdf". */
export function contentTypeTail(contentType: unknown): string {
  const type = text(contentType).split(';')[0].trim();
  if (!type) return '';
  return type.slice(type.lastIndexOf('/') + 1);
}

function size(value: unknown): string {
  return typeof value === 'number' ? formatListSize(value) : '';
}

/** A reference: its type, status and size; a file: the tail of its content type and its size. */
export function attachmentSubline(item: Item, resolved?: ResolvedReference): string {
  const parts = isReference(item)
    ? [referenceTypeLabel(item.referenceType), text(resolved?.status), size(resolved?.fileSize ?? item.fileSize)]
    : [contentTypeTail(item.contentType), size(item.fileSize)];
  return parts.filter(Boolean).join(SEPARATOR);
}

const PREVIEWABLE = new Set(['pdf', 'jpg', 'jpeg', 'png', 'gif', 'webp', 'xlsx', 'xls', 'csv', 'ifc']);
const IMAGES = new Set(['jpg', 'jpeg', 'png', 'gif', 'webp']);

function extension(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? '' : fileName.slice(dot + 1).trim().toLowerCase();
}

export function isPreviewable(fileName: string): boolean {
  return PREVIEWABLE.has(extension(fileName));
}

export type PreviewKind = 'image' | 'pdf' | 'csv' | 'none';

/** How the preview dialog shows a file; the rest offer a download instead. */
export function previewKind(fileName: string): PreviewKind {
  const ext = extension(fileName);
  if (IMAGES.has(ext)) return 'image';
  if (ext === 'pdf') return 'pdf';
  if (ext === 'csv') return 'csv';
  return 'none';
}

/** The MIME type a preview's bytes are shown as, when the service sent none that fits. */
export function previewType(fileName: string, given: string | null | undefined): string {
  const type = text(given).toLowerCase();
  const ext = extension(fileName);
  if (IMAGES.has(ext)) return type.startsWith('image/') ? type : `image/${ext === 'jpg' ? 'jpeg' : ext}`;
  if (ext === 'pdf') return 'application/pdf';
  if (ext === 'csv') return 'text/csv';
  return type || 'application/octet-stream';
}

/**
 * The client route a resolved reference opens: `/{organisationId}/{projectId}/{modulePath}`.
 * Null without a path, or for one that would step out of the project.
 */
export function referenceRoute(organisationId: string, projectId: string, modulePath: string | null | undefined): string | null {
  const path = text(modulePath).replace(/^\/+/, '');
  if (!path || path.includes('\\') || path.split(/[/?#]/).some((part) => part === '..' || part === '.')) return null;
  return `/${organisationId}/${projectId}/${path}`;
}
