import { describe, expect, it } from 'vitest';
import { columnName, headerLabel, sortableHeader } from './labels';

describe('header labels', () => {
  it.each([
    ['name', 'Name', 'Name'],
    ['createdAt', undefined, 'Created At'],
    ['businessNumber', () => 'ignored', 'Business Number'],
    ['due_date', undefined, 'Due date'],
    ['contactName', sortableHeader('Contact'), 'Contact'],
    ['email', '  ', 'Email']
  ])('%s', (id, header, label) => {
    expect(headerLabel(id, header)).toBe(label);
  });

  it('prefers the display name in menus', () => {
    expect(columnName('discipline', { header: () => 'x', meta: { displayName: 'Trade' } })).toBe('Trade');
    expect(columnName('discipline', { header: () => 'x' })).toBe('Discipline');
  });
});
