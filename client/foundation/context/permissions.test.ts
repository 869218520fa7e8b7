import { describe, expect, it } from 'vitest';
import { canChange, hasModule, hasPermission, isArchived, type PermissionSet } from './permissions';

const set: PermissionSet = { contracts: ['can_view_contracts', 'can_edit_contracts'], mail: [] };

describe('hasPermission', () => {
  it.each([
    ['no set', undefined, 'contracts', 'can_edit_contracts', true],
    ['a null set', null, 'anything', 'can_do_anything', true],
    ['an empty set', {}, 'contracts', 'can_view_contracts', false],
    ['a held code', set, 'contracts', 'can_edit_contracts', true],
    ['a code not held', set, 'contracts', 'can_delete_contracts', false],
    ['a missing module', set, 'documents', 'can_view_documents', false],
    ['a module with no codes', set, 'mail', 'can_view_mail', false],
    ['a key inherited from Object', set, 'constructor', 'can_view_contracts', false]
  ])('%s', (_, given, module, code, expected) => {
    expect(hasPermission(given as PermissionSet | null | undefined, module, code)).toBe(expected);
  });
});

describe('hasModule', () => {
  it.each([
    ['no set', undefined, 'contracts', true],
    ['a null set', null, 'contracts', true],
    ['an empty set', {}, 'contracts', false],
    ['a module with codes', set, 'contracts', true],
    ['a module with an empty list', set, 'mail', false],
    ['a missing module', set, 'documents', false]
  ])('%s', (_, given, module, expected) => {
    expect(hasModule(given as PermissionSet | null | undefined, module)).toBe(expected);
  });
});

describe('canChange', () => {
  const archived = { archivedAt: '2026-01-02T00:00:00Z' };
  it.each([
    ['an open project with the code', { archivedAt: null }, set, true],
    ['an archived project, even with the code', archived, set, false],
    ['an archived project with no set loaded', archived, undefined, false],
    ['a project marked isArchived', { isArchived: true }, set, false],
    ['an open project without the code', {}, { contracts: ['can_view_contracts'] }, false],
    ['outside a project, no set', undefined, undefined, true]
  ])('%s', (_, project, given, expected) => {
    expect(canChange(project, given, 'contracts', 'can_edit_contracts')).toBe(expected);
  });

  it('reads both archive markers', () => {
    expect(isArchived({ archivedAt: '' })).toBe(false);
    expect(isArchived(null)).toBe(false);
  });
});
