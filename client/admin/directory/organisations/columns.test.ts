import { describe, expect, it } from 'vitest';
import type { DirectoryOrganisation } from '$admin/directory/shared/api';
import { accountingText, createdValue, disciplineLabels, formatCreated, memberCount, organisationColumns, placeText } from './columns';

const organisation = (change: Partial<DirectoryOrganisation>): DirectoryOrganisation => ({ id: 'd1', name: 'Volt', ...change });

describe('the organisations register', () => {
  it.each<[DirectoryOrganisation['discipline'], string[]]>([
    ['electrician', ['Electrician']],
    ['Concrete', ['Concrete']],
    [['hvac_technician', ' Formwork ', '', 'bca_consultant'], ['HVAC Technician', 'Formwork', 'BCA Consultant']],
    [null, []],
    ['  ', []]
  ])('reads the discipline %j as %j', (discipline, labels) => {
    expect(disciplineLabels(organisation({ discipline }))).toEqual(labels);
  });

  it('counts members by the service’s count, else the members sent', () => {
    expect(memberCount(organisation({ memberCount: 7, members: [] }))).toBe(7);
    expect(memberCount(organisation({ members: [{ id: 'u1' }, { id: 'u2' }] }))).toBe(2);
    expect(memberCount(organisation({}))).toBe(0);
  });

  it('names the accounting link by provider and the name it has there', () => {
    expect(accountingText(organisation({ accountingLink: { provider: 'Xero', externalName: 'Volt Pty Ltd' } }))).toBe('Xero: Volt Pty Ltd');
    expect(accountingText(organisation({ accountingLink: null }))).toBe('');
  });

  it('takes the directory date before the record date', () => {
    expect(createdValue(organisation({ dateCreated: '2026-03-03', createdAt: '2025-01-01' }))).toBe('2026-03-03');
    expect(createdValue(organisation({ createdAt: '2025-01-01' }))).toBe('2025-01-01');
    expect(createdValue(organisation({}))).toBeNull();
  });

  it.each([
    ['2026-03-03', '3 Mar 2026'],
    ['2026-03-03T10:00:00', '3 Mar 2026'],
    ['not a date', ''],
    [null, '']
  ])('shows the date %j as %j', (value, shown) => {
    expect(formatCreated(value)).toBe(shown);
  });

  it('writes the place from the parts it has', () => {
    expect(placeText(organisation({ city: 'Newcastle', country: 'Australia' }))).toBe('Newcastle, Australia');
  });

  it('leads with the name and the discipline, and offers accounting only when asked', () => {
    const ids = (columns: ReturnType<typeof organisationColumns>) => columns.map((column) => column.id);
    expect(ids(organisationColumns()).slice(0, 2)).toEqual(['name', 'discipline']);
    expect(ids(organisationColumns())).not.toContain('accounting');
    expect(ids(organisationColumns({ accounting: true }))).toContain('accounting');
  });
});
