import type { Row } from '@tanstack/table-core';
import { describe, expect, it } from 'vitest';
import type { RegisterColumnMeta } from './columns';
import { searchFilterFn } from './setup';

interface Item {
  name: string;
  code: string;
}

const row = (item: Item) => ({ original: item, getValue: () => item.name }) as unknown as Row<Item>;

function matcher(meta: RegisterColumnMeta<Item> | undefined) {
  const filter = searchFilterFn<Item>(() => meta);
  return (item: Item, typed: string) => filter(row(item), 'name', filter.resolveFilterValue!(typed), () => {});
}

describe('the search column’s text', () => {
  const item = { name: 'Concrete pour', code: 'SC-2' };

  it('is the column’s display text by default', () => {
    const matches = matcher({ type: 'text' });
    expect(matches(item, 'POUR')).toBe(true);
    expect(matches(item, 'sc-2')).toBe(false);
  });

  it('is what the column’s getSearchText gives when it has one, any case', () => {
    const matches = matcher({ type: 'text', getSearchText: (entry) => `${entry.name}\n${entry.code}` });
    expect(matches(item, 'sc-2')).toBe(true);
    expect(matches(item, 'concrete')).toBe(true);
    expect(matches(item, 'sc-3')).toBe(false);
  });
});
