// The people register: its columns and what each one reads from a person.

import { ACTIONS_COLUMN, type RegisterColumn } from '$foundation/register/columns';
import { renderComponent } from '$foundation/register/render';
import type { Component } from 'svelte';
import type { DirectoryPerson } from '../shared/api';
import { disciplineLabel } from '$foundation/creation/disciplines';
import InductionBadge from '../shared/InductionBadge.svelte';
import PersonAvatar from '../shared/PersonAvatar.svelte';
import { displayName, formatJoined, inductionLabel, organisationName, searchTexts, templateName } from '../shared/people';
import NameCell from './NameCell.svelte';
import OrganisationCell from './OrganisationCell.svelte';
import RowActions from './RowActions.svelte';

export const PEOPLE_TABLE_KEY = 'directory-people';

/** One entry of a row's menu (the shared menu's entry without separators). */
export interface RowAction {
  label: string;
  onSelect: () => void;
  icon?: Component<{ size?: number; 'aria-hidden'?: boolean | 'true' | 'false' }>;
  danger?: boolean;
  disabled?: boolean;
}

export interface PeopleColumnsContext {
  /** The person's induction status key, or null. */
  statusOf(person: DirectoryPerson): string | null;
  /** The row's menu; none for people who have no actions. */
  actionsOf(person: DirectoryPerson): RowAction[];
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

/** Columns that hold no value of their own: nothing to sort, filter, search or group by. */
const DISPLAY_ONLY = { enableSorting: false, enableColumnFilter: false, enableGlobalFilter: false, enableGrouping: false } as const;

export function peopleColumns(context: PeopleColumnsContext): RegisterColumn<DirectoryPerson>[] {
  return [
    {
      id: 'avatar',
      header: '',
      cell: (info) => renderComponent(PersonAvatar, { person: info.row.original, size: 30 }),
      ...DISPLAY_ONLY,
      meta: { displayName: 'Avatar' }
    },
    {
      id: 'name',
      accessorFn: (person) => displayName(person),
      header: 'Name',
      cell: (info) => renderComponent(NameCell, { person: info.row.original }),
      // The search box looks through every text of a person, not only the name.
      enableColumnFilter: false,
      meta: { type: 'text', isMultiValue: true, getDisplayValues: searchTexts }
    },
    { id: 'jobTitle', accessorFn: (person) => text(person.jobTitle), header: 'Job Title', meta: { type: 'text' } },
    {
      id: 'organisation',
      accessorFn: (person) => organisationName(person),
      header: 'Organisation',
      cell: (info) => renderComponent(OrganisationCell, { person: info.row.original }),
      meta: { type: 'text' }
    },
    { id: 'discipline', accessorFn: (person) => disciplineLabel(person.organisation?.discipline), header: 'Discipline', meta: { type: 'text' } },
    { id: 'permissionTemplate', accessorFn: (person) => templateName(person), header: 'Permission Template', meta: { type: 'text' } },
    {
      id: 'joined',
      accessorFn: (person) => person.dateCreated ?? null,
      header: 'Joined',
      cell: (info) => formatJoined(info.getValue() as string | null),
      sortUndefined: 'last',
      meta: { type: 'date' }
    },
    {
      id: 'inductionStatus',
      accessorFn: (person) => {
        const status = context.statusOf(person);
        return status ? inductionLabel(status) : '';
      },
      header: 'Induction Status',
      cell: (info) => renderComponent(InductionBadge, { status: context.statusOf(info.row.original) }),
      meta: { type: 'text' }
    },
    {
      id: ACTIONS_COLUMN,
      header: '',
      cell: (info) => {
        const items = context.actionsOf(info.row.original);
        return items.length > 0 ? renderComponent(RowActions, { label: `Actions for ${displayName(info.row.original)}`, items }) : '';
      },
      ...DISPLAY_ONLY,
      enableHiding: false,
      meta: { displayName: 'Actions' }
    }
  ];
}
