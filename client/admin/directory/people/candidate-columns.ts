// The register of people who may be added to the project.

import type { RegisterColumn } from '$foundation/register/columns';
import { renderComponent } from '$foundation/register/render';
import type { DirectoryPerson } from '../shared/api';
import { displayName, organisationName, searchTexts } from '../shared/people';
import { actionsColumn, avatarColumn, dateColumn, nameColumn, textColumn } from '../shared/person-columns';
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
    avatarColumn<CandidateRow>(28),
    nameColumn<CandidateRow>(searchTexts),
    textColumn('email', 'Email', (person) => text(person.email)),
    textColumn('jobTitle', 'Job Title', (person) => text(person.jobTitle)),
    textColumn('organisation', 'Organisation', (person) => organisationName(person)),
    dateColumn('joined', 'Joined', (person) => person.dateCreated ?? null),
    actionsColumn(
      (info) =>
        renderComponent(AddCell, {
          name: displayName(info.row.original),
          added: context.isAdded(info.row.original),
          disabled: !context.canAdd(),
          onAdd: () => context.onAdd(info.row.original)
        }),
      { hideable: false }
    )
  ];
}
