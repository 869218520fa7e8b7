// The people register: its columns and what each one reads from a person.

import type { RegisterColumn } from '$foundation/register/columns';
import { renderComponent } from '$foundation/register/render';
import type { Component } from 'svelte';
import type { DirectoryPerson } from '../shared/api';
import { disciplineLabel } from '$foundation/creation/disciplines';
import InductionBadge from '../shared/InductionBadge.svelte';
import { displayName, inductionLabel, organisationName, searchTexts, templateName } from '../shared/people';
import { actionsColumn, avatarColumn, dateColumn, nameColumn, textColumn } from '../shared/person-columns';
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

export function peopleColumns(context: PeopleColumnsContext): RegisterColumn<DirectoryPerson>[] {
  return [
    avatarColumn(30),
    nameColumn(searchTexts, (info) => renderComponent(NameCell, { person: info.row.original })),
    textColumn('jobTitle', 'Job Title', (person) => text(person.jobTitle)),
    {
      id: 'organisation',
      accessorFn: (person) => organisationName(person),
      header: 'Organisation',
      cell: (info) => renderComponent(OrganisationCell, { person: info.row.original }),
      meta: { type: 'text' }
    },
    textColumn('discipline', 'Discipline', (person) => disciplineLabel(person.organisation?.discipline)),
    textColumn('permissionTemplate', 'Permission Template', (person) => templateName(person)),
    dateColumn('joined', 'Joined', (person) => person.dateCreated ?? null),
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
    actionsColumn(
      (info) => {
        const items = context.actionsOf(info.row.original);
        return items.length > 0 ? renderComponent(RowActions, { label: `Actions for ${displayName(info.row.original)}`, items }) : '';
      },
      { hideable: false }
    )
  ];
}
