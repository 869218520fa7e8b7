// The project organisations register: its columns and how their values read.

import type { CellContext } from '@tanstack/table-core';
import type { RegisterColumn } from '$foundation/register/columns';
import type { DirectoryOrganisation } from '$admin/directory/shared/api';
import { disciplineLabel } from '$foundation/creation/disciplines';

export const DIRECTORY_ORGANISATIONS_TABLE_KEY = 'directory-organisations';

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

/** The organisation's disciplines as stored, whether the service sent one or several. */
export function disciplineValues(organisation: DirectoryOrganisation): string[] {
  const value = organisation.discipline;
  const list = Array.isArray(value) ? value : [value];
  return list.map(text).filter(Boolean);
}

/** The disciplines as people read them: the table's labels, other words unchanged. */
export function disciplineLabels(organisation: DirectoryOrganisation): string[] {
  return disciplineValues(organisation).map(disciplineLabel);
}

/** How many people the organisation has on the project. */
export function memberCount(organisation: DirectoryOrganisation): number {
  if (typeof organisation.memberCount === 'number' && Number.isFinite(organisation.memberCount)) return organisation.memberCount;
  return Array.isArray(organisation.members) ? organisation.members.length : 0;
}

/** "Xero: Volt Electrical Pty Ltd", or nothing without a link. */
export function accountingText(organisation: DirectoryOrganisation): string {
  const link = organisation.accountingLink;
  if (!link) return '';
  const provider = text(link.provider);
  const name = text(link.externalName);
  return provider && name ? `${provider}: ${name}` : provider || name;
}

/** When the organisation joined the directory: the directory's own date, else the record's. */
export function createdValue(organisation: DirectoryOrganisation): string | null {
  return text(organisation.dateCreated) || text(organisation.createdAt) || null;
}

/** "Newcastle, NSW, Australia" from whichever parts exist. */
export function placeText(organisation: DirectoryOrganisation): string {
  return [organisation.city, organisation.state, organisation.country].map(text).filter(Boolean).join(', ');
}

const DATE = new Intl.DateTimeFormat('en-AU', { day: 'numeric', month: 'short', year: 'numeric' });
const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** "3 Mar 2026" on the local calendar; a date-only value is that day, never shifted. */
export function formatCreated(value: unknown): string {
  if (typeof value !== 'string' || value === '') return '';
  const day = DAY.exec(value);
  const date = day ? new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3])) : new Date(value);
  return Number.isNaN(date.getTime()) ? '' : DATE.format(date);
}

type Cell = (info: CellContext<DirectoryOrganisation, unknown>) => unknown;

export interface OrganisationCells {
  /** Draws the name cell (the logo and a button that opens the panel); plain text without it. */
  name?: Cell;
  /** Draws the members cell (avatars); the count without it. */
  members?: Cell;
  /** Offer the accounting column: only worth its room when some organisation has a link. */
  accounting?: boolean;
}

export function organisationColumns(cells: OrganisationCells = {}): RegisterColumn<DirectoryOrganisation>[] {
  const columns: RegisterColumn<DirectoryOrganisation>[] = [
    { id: 'name', accessorFn: (row) => text(row.name), header: 'Name', ...(cells.name ? { cell: cells.name } : {}), meta: { type: 'text' } },
    {
      id: 'discipline',
      // All labels in one text, so exports read "Concrete, Formwork"; filters offer each one.
      accessorFn: (row) => disciplineLabels(row).join(', '),
      header: 'Discipline',
      meta: { type: 'multiOption', isMultiValue: true, getDisplayValues: disciplineLabels }
    },
    { id: 'businessNumber', accessorFn: (row) => text(row.businessNumber), header: 'Business Number', meta: { type: 'text' } },
    { id: 'contact', accessorFn: (row) => text(row.contactName), header: 'Contact', meta: { type: 'text' } },
    { id: 'phone', accessorFn: (row) => text(row.phone), header: 'Phone', meta: { type: 'text' } },
    { id: 'email', accessorFn: (row) => text(row.email), header: 'Email', meta: { type: 'text' } },
    { id: 'city', accessorFn: (row) => text(row.city), header: 'City', meta: { type: 'text' } },
    { id: 'state', accessorFn: (row) => text(row.state), header: 'State', meta: { type: 'text' } },
    {
      id: 'members',
      accessorFn: memberCount,
      header: 'Members',
      ...(cells.members ? { cell: cells.members } : {}),
      meta: { type: 'number' }
    }
  ];
  if (cells.accounting) {
    columns.push({ id: 'accounting', accessorFn: accountingText, header: 'Accounting', meta: { type: 'text' } });
  }
  columns.push({
    id: 'created',
    accessorFn: createdValue,
    header: 'Created',
    cell: (info) => formatCreated(info.getValue()),
    sortUndefined: 'last',
    meta: { type: 'date' }
  });
  return columns;
}
