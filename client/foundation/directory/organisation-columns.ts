// The directory organisations register: its columns and how their values read.

import type { RegisterColumn } from '$foundation/register/columns';
import type { DirectoryOrganisation } from './api';

export const DIRECTORY_ORGANISATIONS_TABLE_KEY = 'directory-organisations';

/** A firm's disciplines as a list, whether the service sent one or several. */
export function disciplines(organisation: DirectoryOrganisation): string[] {
  const value = organisation.discipline;
  if (Array.isArray(value)) return value.filter((item) => typeof item === 'string' && item.trim() !== '');
  return typeof value === 'string' && value.trim() !== '' ? [value] : [];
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

const text = (value: unknown) => (typeof value === 'string' ? value : '');

export const directoryOrganisationColumns: RegisterColumn<DirectoryOrganisation>[] = [
  { id: 'name', accessorKey: 'name', header: 'Name', meta: { type: 'text' } },
  {
    id: 'discipline',
    // The text of all disciplines, so exports read "Concrete, Formwork"; filters offer each one.
    accessorFn: (row) => disciplines(row).join(', '),
    header: 'Discipline',
    meta: { type: 'multiOption', isMultiValue: true, getDisplayValues: disciplines }
  },
  { id: 'contact', accessorFn: (row) => text(row.contactName), header: 'Contact', meta: { type: 'text' } },
  { id: 'phone', accessorFn: (row) => text(row.phone), header: 'Phone', meta: { type: 'text' } },
  { id: 'email', accessorFn: (row) => text(row.email), header: 'Email', meta: { type: 'text' } },
  { id: 'city', accessorFn: (row) => text(row.city), header: 'City', meta: { type: 'text' } },
  { id: 'state', accessorFn: (row) => text(row.state), header: 'State', meta: { type: 'text' } },
  {
    id: 'created',
    accessorFn: (row) => row.createdAt ?? null,
    header: 'Created',
    cell: (info) => formatCreated(info.getValue()),
    sortUndefined: 'last',
    meta: { type: 'date' }
  }
];
