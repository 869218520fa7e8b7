// The people page's data as the page uses it: every list present, whatever the reply left out.

import type { DirectoryPerson, InductionStatus, OrganisationOption, ProjectDirectory, TemplateOption } from '../shared/api';

const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

function statuses(value: unknown): Record<string, InductionStatus> {
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, InductionStatus>) : {};
}

export function peopleDirectory(reply: Partial<ProjectDirectory> | null | undefined): ProjectDirectory {
  return {
    users: list<DirectoryPerson>(reply?.users),
    // Marked here as well, so a worker never shows as an account whatever the reply said.
    inductionWorkers: list<DirectoryPerson>(reply?.inductionWorkers).map((worker) => ({ ...worker, isInductionWorker: true })),
    inductionStatuses: statuses(reply?.inductionStatuses),
    projectPermissionTemplates: list<TemplateOption>(reply?.projectPermissionTemplates),
    organisations: list<OrganisationOption>(reply?.organisations)
  };
}
