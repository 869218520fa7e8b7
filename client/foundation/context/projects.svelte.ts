// The projects the user belongs to, as the root layout's header lists them, also grouped by
// organisation. Fed from the root layout data; a refresh is `invalidate('app:layout')`. A logo
// uploaded on this page wins over the header's, which may still name the old one.

import { untrack } from 'svelte';
import { groupProjects, type ProjectGroup } from './switcher';
import type { HeaderOrganisation, HeaderProject } from './types';

export interface LayoutHeaderLike {
  organisations?: HeaderOrganisation[] | unknown;
  projects?: HeaderProject[] | unknown;
}

class ProjectsStore {
  #sourceProjects = $state<HeaderProject[]>([]);
  #sourceOrganisations = $state<HeaderOrganisation[]>([]);
  #projectPatches = $state<Record<string, Partial<HeaderProject>>>({});
  #organisationPatches = $state<Record<string, Partial<HeaderOrganisation>>>({});

  readonly projects: HeaderProject[] = $derived(
    this.#sourceProjects.map((project) => ({ ...project, ...this.#projectPatches[project.projectId] }))
  );

  readonly organisationList: HeaderOrganisation[] = $derived(
    this.#sourceOrganisations.map((organisation) => ({ ...organisation, ...this.#organisationPatches[organisation.id] }))
  );

  /** The projects grouped by `organisationId` into `{id, name, logo, projects}`. */
  readonly organisations: ProjectGroup[] = $derived(
    groupProjects(this.projects, this.organisationList).map((group) => {
      const patch = this.#organisationPatches[group.id];
      return patch ? { ...group, ...(patch.name ? { name: patch.name } : {}), ...('logo' in patch ? { logo: patch.logo } : {}) } : group;
    })
  );

  /** Takes the header of a fresh root layout load. Patches other than logos give way to it. */
  setFromHeader(header: LayoutHeaderLike | null | undefined): void {
    this.#sourceProjects = Array.isArray(header?.projects) ? (header.projects as HeaderProject[]) : [];
    this.#sourceOrganisations = Array.isArray(header?.organisations) ? (header.organisations as HeaderOrganisation[]) : [];
    // Read without tracking: an effect that feeds the store must not depend on what it replaces.
    untrack(() => {
      this.#projectPatches = keepLogos(this.#projectPatches);
      this.#organisationPatches = keepLogos(this.#organisationPatches);
    });
  }

  patchProject(projectId: string, patch: Partial<Omit<HeaderProject, 'projectId'>>): void {
    this.#projectPatches = { ...this.#projectPatches, [projectId]: { ...this.#projectPatches[projectId], ...patch } };
  }

  patchOrganisation(organisationId: string, patch: Partial<Omit<HeaderOrganisation, 'id'>>): void {
    this.#organisationPatches = {
      ...this.#organisationPatches,
      [organisationId]: { ...this.#organisationPatches[organisationId], ...patch }
    };
  }
}

function keepLogos<T extends { logo?: string | null }>(patches: Record<string, Partial<T>>): Record<string, Partial<T>> {
  const kept: Record<string, Partial<T>> = {};
  for (const [id, patch] of Object.entries(patches)) {
    if ('logo' in patch) kept[id] = { logo: patch.logo } as Partial<T>;
  }
  return kept;
}

export type { ProjectsStore };
export const projectsStore = new ProjectsStore();
