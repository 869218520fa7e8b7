// Rights on a page: the permission set the service computed for the user in this organisation or
// project, read the same way everywhere. A page that has no set loaded yet shows everything and
// lets the service decide; once a set is there it is the only authority the client goes by.

/** Module key → the permission codes held in it. */
export type PermissionSet = Record<string, readonly string[]>;

/** True with no set loaded; otherwise only when the module's list holds the code. */
export function hasPermission(set: PermissionSet | null | undefined, module: string, code: string): boolean {
  if (set === undefined || set === null) return true;
  const codes = Object.hasOwn(set, module) ? set[module] : undefined;
  return Array.isArray(codes) && codes.includes(code);
}

/** True with no set loaded; false for an empty set; otherwise when the module's list is not empty. */
export function hasModule(set: PermissionSet | null | undefined, module: string): boolean {
  if (set === undefined || set === null) return true;
  if (Object.keys(set).length === 0) return false;
  const codes = Object.hasOwn(set, module) ? set[module] : undefined;
  return Array.isArray(codes) && codes.length > 0;
}

export interface ArchivableProject {
  archivedAt?: string | null;
  isArchived?: boolean;
}

/** An archived project is read-only. */
export function isArchived(project: ArchivableProject | null | undefined): boolean {
  return Boolean(project?.archivedAt) || project?.isArchived === true;
}

/**
 * Whether a create, edit or upload action may be offered: the project must not be archived and
 * the set must allow the code. Outside a project pass no project.
 */
export function canChange(
  project: ArchivableProject | null | undefined,
  set: PermissionSet | null | undefined,
  module: string,
  code: string
): boolean {
  return !isArchived(project) && hasPermission(set, module, code);
}
