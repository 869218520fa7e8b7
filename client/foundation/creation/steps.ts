// The two creation wizards' steps and the rules that move between them. A host organisation is
// created on leaving Details (so its discipline and prefix go into the creation itself); a guest's
// is created as soon as the details are confirmed.

export type AccountType = 'host' | 'guest';

export interface CreationStep<Id extends string = string> {
  id: Id;
  title: string;
  description: string;
  optional?: boolean;
}

export type OrganisationStepId = 'name' | 'details' | 'profile' | 'tools' | 'complete';
export type ProjectStepId = 'name' | 'details' | 'tools' | 'complete';

export const ORGANISATION_STEPS: readonly CreationStep<OrganisationStepId>[] = [
  { id: 'name', title: 'Name', description: 'Name your organisation' },
  { id: 'details', title: 'Details', description: 'Optional information', optional: true },
  { id: 'profile', title: 'Profile', description: 'Logo and office', optional: true },
  { id: 'tools', title: 'Tools', description: 'Set up defaults', optional: true },
  { id: 'complete', title: 'Complete', description: "You're all set!" }
];

export const PROJECT_STEPS: readonly CreationStep<ProjectStepId>[] = [
  { id: 'name', title: 'Name', description: 'Name your project' },
  { id: 'details', title: 'Details', description: 'Optional information', optional: true },
  { id: 'tools', title: 'Tools', description: 'Activate templates', optional: true },
  { id: 'complete', title: 'Complete', description: "You're all set!" }
];

export function stepIndex<Id extends string>(steps: readonly CreationStep<Id>[], id: Id): number {
  return steps.findIndex((step) => step.id === id);
}

/** "Create Organisation | Step 2 of 5" */
export function stepCounter(label: string, index: number, total: number): string {
  return `${label} | Step ${index + 1} of ${total}`;
}

/** Only steps already passed can be opened from the step list; the way forward is the Next button. */
export function canOpenStep(target: number, current: number): boolean {
  return target >= 0 && target < current;
}

/** `plan=host` on the address preselects Host; anything else starts as a guest. */
export function initialAccountType(query: URLSearchParams): AccountType {
  return query.get('plan') === 'host' ? 'host' : 'guest';
}

/** Whether confirming the Name step creates the organisation there and then. */
export function createsOnConfirm(accountType: AccountType): boolean {
  return accountType === 'guest';
}

/** Where the wizard goes once the organisation exists. */
export function stepAfterCreation(accountType: AccountType): OrganisationStepId {
  return accountType === 'guest' ? 'details' : 'tools';
}

/** What leaving the Details step forward does. */
export type DetailsLeave = 'create' | 'save' | 'nothing';

export function leavingDetails(organisationExists: boolean, detailsGiven: boolean): DetailsLeave {
  if (!organisationExists) return 'create';
  return detailsGiven ? 'save' : 'nothing';
}

/**
 * The step after `current` when the user presses Next. The Details step of a host that has just
 * created its organisation hands over to Tools; otherwise the wizard walks the list in order.
 */
export function nextOrganisationStep(current: OrganisationStepId, createdOnLeaving: AccountType | null = null): OrganisationStepId {
  if (current === 'details' && createdOnLeaving) return stepAfterCreation(createdOnLeaving);
  const index = stepIndex(ORGANISATION_STEPS, current);
  return ORGANISATION_STEPS[Math.min(index + 1, ORGANISATION_STEPS.length - 1)].id;
}

export function nextProjectStep(current: ProjectStepId): ProjectStepId {
  const index = stepIndex(PROJECT_STEPS, current);
  return PROJECT_STEPS[Math.min(index + 1, PROJECT_STEPS.length - 1)].id;
}

/** One of the options a step offers, as a card to pick. */
export interface Choice<Value extends string> {
  value: Value;
  title: string;
  description: string;
}
