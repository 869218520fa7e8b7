// Columns the directory's people registers share: the picture, the name the search box looks
// through, a date, a text field and the row's actions.

import { ACTIONS_COLUMN, type RegisterColumn } from '$foundation/register/columns';
import { renderComponent } from '$foundation/register/render';
import type { DirectoryPerson } from './api';
import PersonAvatar from './PersonAvatar.svelte';
import { displayName, formatJoined } from './people';

type Cell<T> = NonNullable<RegisterColumn<T>['cell']>;

/** Columns that hold no value of their own: nothing to sort, filter, search or group by. */
export const DISPLAY_ONLY = { enableSorting: false, enableColumnFilter: false, enableGlobalFilter: false, enableGrouping: false } as const;

export function avatarColumn<T extends DirectoryPerson>(size: number): RegisterColumn<T> {
  return {
    id: 'avatar',
    header: '',
    cell: (info) => renderComponent(PersonAvatar, { person: info.row.original, size }),
    ...DISPLAY_ONLY,
    meta: { displayName: 'Avatar' }
  };
}

/** The name column; the search box looks through every text `searchTexts` gives, not only the name. */
export function nameColumn<T extends DirectoryPerson>(searchTexts: (person: T) => string[], cell?: Cell<T>): RegisterColumn<T> {
  return {
    id: 'name',
    accessorFn: (person) => displayName(person),
    header: 'Name',
    ...(cell ? { cell } : {}),
    enableColumnFilter: false,
    meta: { type: 'text', isMultiValue: true, getDisplayValues: searchTexts }
  };
}

export function textColumn<T>(id: string, header: string, value: (row: T) => string): RegisterColumn<T> {
  return { id, accessorFn: value, header, meta: { type: 'text' } };
}

/** A date shown as the registers show joining dates; rows without one sort last. */
export function dateColumn<T>(id: string, header: string, value: (row: T) => string | null): RegisterColumn<T> {
  return {
    id,
    accessorFn: (row) => value(row) ?? null,
    header,
    cell: (info) => formatJoined(info.getValue() as string | null),
    sortUndefined: 'last',
    meta: { type: 'date' }
  };
}

export function actionsColumn<T>(cell: Cell<T>, options: { hideable?: boolean } = {}): RegisterColumn<T> {
  return {
    id: ACTIONS_COLUMN,
    header: '',
    cell,
    ...DISPLAY_ONLY,
    ...(options.hideable === false ? { enableHiding: false } : {}),
    meta: { displayName: 'Actions' }
  };
}
