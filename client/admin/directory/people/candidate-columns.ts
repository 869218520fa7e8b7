// The register of people who may be added to the project.

import { ACTIONS_COLUMN, type RegisterColumn } from '$foundation/register/columns';
import { renderComponent } from '$foundation/register/render';
import type { DirectoryPerson } from '../shared/api';
import PersonAvatar from '../shared/PersonAvatar.svelte';
import { displayName, formatJoined, organisationName, searchTexts } from '../shared/people';
import AddCell from './AddCell.svelte';

export const CANDIDATES_TABLE_KEY = 'directory-people-add';

export interface CandidateColumnsContext {
  isAdded(person: CandidateRow): boolean;
  canAdd(): boolean;
  onAdd(person: CandidateRow): void;
}

/**
 * A candidate is one membership: someone in two of the organisations offered is listed twice,
 * so the row's id is the membership's (the id the service adds people by) and `userId` the person's.
 */
export type CandidateRow = DirectoryPerson & { userId: string };

export function candidateRows(people: readonly DirectoryPerson[]): CandidateRow[] {
  return people.map((person) => ({ ...person, id: person.organisationUserId || person.id, userId: person.id }));
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export function candidateColumns(context: CandidateColumnsContext): RegisterColumn<CandidateRow>[] {
  return [
    {
      id: 'avatar',
      header: '',
      cell: (info) => renderComponent(PersonAvatar, { person: info.row.original, size: 28 }),
      enableSorting: false,
      enableColumnFilter: false,
      enableGlobalFilter: false,
      enableGrouping: false,
      meta: { displayName: 'Avatar' }
    },
    {
      id: 'name',
      accessorFn: (person) => displayName(person),
      header: 'Name',
      enableColumnFilter: false,
      meta: { type: 'text', isMultiValue: true, getDisplayValues: searchTexts }
    },
    { id: 'email', accessorFn: (person) => text(person.email), header: 'Email', meta: { type: 'text' } },
    { id: 'jobTitle', accessorFn: (person) => text(person.jobTitle), header: 'Job Title', meta: { type: 'text' } },
    { id: 'organisation', accessorFn: (person) => organisationName(person), header: 'Organisation', meta: { type: 'text' } },
    {
      id: 'joined',
      accessorFn: (person) => person.dateCreated ?? null,
      header: 'Joined',
      cell: (info) => formatJoined(info.getValue() as string | null),
      sortUndefined: 'last',
      meta: { type: 'date' }
    },
    {
      id: ACTIONS_COLUMN,
      header: '',
      cell: (info) =>
        renderComponent(AddCell, {
          name: displayName(info.row.original),
          added: context.isAdded(info.row.original),
          disabled: !context.canAdd(),
          onAdd: () => context.onAdd(info.row.original)
        }),
      enableSorting: false,
      enableColumnFilter: false,
      enableGlobalFilter: false,
      enableGrouping: false,
      enableHiding: false,
      meta: { displayName: 'Actions' }
    }
  ];
}
