import { describe, expect, it } from 'vitest';
import { bulkUpdates, type BulkEdit } from './bulk';
import type { CostCode } from './types';

const code = (id: string, parentCostCodeId: string | null, level: number, order: number): CostCode => ({
  id, code: id, name: `Name ${id}`, description: 'kept', parentCostCodeId, level, order, organisationId: 'o1'
});
const CODES = [code('a', null, 1, 1), code('a1', 'a', 2, 1), code('b', null, 1, 2), code('b1', 'b', 2, 1)];
const nothing: BulkEdit = { code: '', name: '', description: '', parent: { kind: 'keep' } };

describe('bulkUpdates', () => {
  it('says there is nothing to do when every field is empty', () => {
    expect(bulkUpdates(CODES, ['a1'], { ...nothing, name: '  ' })).toBeNull();
  });

  it('changes only the filled-in fields and keeps the rest of each code', () => {
    const updates = bulkUpdates(CODES, ['a1', 'b1'], { ...nothing, name: 'Concrete' });
    expect(updates).toEqual([
      { id: 'a1', fields: { code: 'a1', name: 'Concrete', description: 'kept', parentCostCodeId: 'a', level: 2, order: 1 } },
      { id: 'b1', fields: { code: 'b1', name: 'Concrete', description: 'kept', parentCostCodeId: 'b', level: 2, order: 1 } }
    ]);
  });

  it.each([
    ['a new parent gives its level + 1', { kind: 'code', id: 'a1' } as const, 'a1', 3],
    ['the top level gives level 1', { kind: 'root' } as const, null, 1]
  ])('%s', (_name, parent, parentId, level) => {
    const updates = bulkUpdates(CODES, ['b1'], { ...nothing, parent });
    expect(updates?.[0].fields).toMatchObject({ parentCostCodeId: parentId, level });
  });
});
