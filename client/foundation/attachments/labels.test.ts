import { describe, expect, it } from 'vitest';
import type { Attachment, ResolvedReference } from './api';
import { attachmentSubline, attachmentTitle, contentTypeTail, isPreviewable, previewKind, referenceRoute } from './labels';

function reference(fields: Partial<Attachment> = {}): Attachment {
  return { id: 'a1', referenceType: 'document', referenceId: 'd1', fileName: 'Site plan.pdf', ...fields };
}

function resolution(fields: Partial<ResolvedReference>): ResolvedReference {
  return {
    referenceType: 'document',
    referenceId: 'd1',
    modulePath: 'documents/d1',
    displayNumber: null,
    displayName: null,
    status: null,
    ...fields
  };
}

describe('attachment titles', () => {
  it.each([
    ['number and name', { displayNumber: 'DOC-001', displayName: 'Site plan' }, 'DOC-001 — Site plan'],
    ['number alone', { displayNumber: 'DOC-001' }, 'DOC-001'],
    ['name alone', { displayName: 'Site plan' }, 'Site plan'],
    ['neither: the saved name', {}, 'Site plan.pdf'],
    ['blank parts count as missing', { displayNumber: '  ', displayName: 'Site plan' }, 'Site plan']
  ])('%s', (_, fields, title) => {
    expect(attachmentTitle(reference(), resolution(fields))).toBe(title);
  });

  it('uses the saved name while the reference is unresolved, and the type label without one', () => {
    expect(attachmentTitle(reference())).toBe('Site plan.pdf');
    expect(attachmentTitle(reference({ fileName: '', referenceType: 'contract' }))).toBe('Contract');
  });

  it('titles a file by its name, never by a resolution', () => {
    const file = reference({ referenceType: 'file', referenceId: null, fileName: 'photo.jpg' });
    expect(attachmentTitle(file, resolution({ displayName: 'Other' }))).toBe('photo.jpg');
  });
});

describe('attachment sub-lines', () => {
  it.each([
    ['type, status and size', reference(), resolution({ status: 'Approved', fileSize: 2048 }), 'Document · Approved · 2KB'],
    ['type alone', reference({ referenceType: 'meeting' }), resolution({ referenceType: 'meeting' }), 'Meeting'],
    ['an unknown type as its text', reference({ referenceType: 'drawing_set' }), undefined, 'drawing_set'],
    [
      'a file: content type tail and size',
      reference({ referenceType: 'file', referenceId: null, contentType: 'application/pdf', fileSize: 3 * 1024 * 1024 }),
      undefined,
      'pdf · 3.0MB'
    ],
    ['a file with nothing known', reference({ referenceType: 'file', referenceId: null }), undefined, '']
  ])('%s', (_, item, resolved, line) => {
    expect(attachmentSubline(item, resolved)).toBe(line);
  });

  it('reads the tail of a content type without its parameters', () => {
    expect(contentTypeTail('text/csv; charset=utf-8')).toBe('csv');
    expect(contentTypeTail('application/vnd.openxmlformats-officedocument.spreadsheetml.sheet')).toBe(
      'vnd.openxmlformats-officedocument.spreadsheetml.sheet'
    );
  });
});

describe('previews', () => {
  it.each([
    ['plan.PDF', true, 'pdf'],
    ['photo.jpeg', true, 'image'],
    ['photo.JPG', true, 'image'],
    ['scan.webp', true, 'image'],
    ['costs.xlsx', true, 'none'],
    ['old.xls', true, 'none'],
    ['rates.csv', true, 'csv'],
    ['model.ifc', true, 'none'],
    ['notes.docx', false, 'none'],
    ['README', false, 'none']
  ])('%s: previewable %s, shown as %s', (name, previewable, kind) => {
    expect(isPreviewable(name)).toBe(previewable);
    expect(previewKind(name)).toBe(kind);
  });
});

describe('reference routes', () => {
  it.each([
    ['documents/d1', '/o1/p1/documents/d1'],
    ['/documents/d1', '/o1/p1/documents/d1'],
    ['//evil.example/x', '/o1/p1/evil.example/x'],
    ['documents/../../other', null],
    ['', null],
    [null, null]
  ])('%s opens %s', (path, route) => {
    expect(referenceRoute('o1', 'p1', path)).toBe(route);
  });
});
