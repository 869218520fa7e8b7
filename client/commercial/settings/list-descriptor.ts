// What one settings list is: its columns, its form, its words and its calls. One list component
// draws every list from such a descriptor, so contract types, statuses, tax rates, compliance
// document types, procurement statuses and categories and cost types all behave alike.

import { randomId } from '$foundation/api/ids';
import type { WriteReply } from './api';
import type { BadgeStyle, SettingsContext } from './types';

export interface SettingsEntry {
  id: string;
  isActive?: boolean;
  isDefault?: boolean;
}

export type FieldKind = 'text' | 'textarea' | 'number' | 'select' | 'checkbox';

export interface FieldDef {
  key: string;
  label: string;
  kind: FieldKind;
  placeholder?: string;
  hint?: string;
  options?: ReadonlyArray<{ value: string; label: string }>;
  /** The message when the field is left empty; absent for optional fields. */
  required?: string;
  /** A further check of a filled-in value. */
  check?: (value: string) => string | undefined;
  /** Only on the organisation's own templates (a project's choice is made another way). */
  organisationOnly?: boolean;
}

export type FormValues = Record<string, string | boolean>;

export type Cell = { text: string; mono?: boolean } | { badge: string; style: BadgeStyle } | { flag: boolean; label: string };

export interface Column<T> {
  label: string;
  cell: (entry: T) => Cell;
}

export interface ListTexts {
  /** "Contract Types" */
  title: string;
  /** "Contract Type" */
  titleSingular: string;
  /** "contract type" */
  singular: string;
  /** "contract types" */
  plural: string;
  /** Under "Add ...": how the organisation's dialog explains itself. */
  addDescription: string;
  /** "for project" or "for this project", after "activated". */
  activationScope: string;
  /** The bulk switch buttons. */
  activateAll: string;
  deactivateAll: string;
}

export interface ListApi {
  create: (context: SettingsContext, body: Record<string, unknown>) => Promise<WriteReply>;
  update: (context: SettingsContext, id: string, body: Record<string, unknown>) => Promise<WriteReply>;
  remove: (context: SettingsContext, id: string) => Promise<WriteReply>;
  /** The organisation's default list. */
  defaults?: (context: SettingsContext) => Promise<WriteReply>;
  /** The default list made as a project's own entries. */
  projectDefaults?: (context: SettingsContext) => Promise<WriteReply>;
  /** Switches an organisation entry on or off for the project. */
  activate?: (context: SettingsContext, id: string, active: boolean) => Promise<WriteReply>;
}

export interface ListDescriptor<T extends SettingsEntry> {
  /** Names the list in ids and section addresses. */
  key: string;
  texts: ListTexts;
  columns: Column<T>[];
  fields: FieldDef[];
  /** The form's values for an entry, or for a new one. */
  toForm: (entry: T | null) => FormValues;
  /** The body of a create (with the new id and the context) or an update. */
  toBody: (values: FormValues) => Record<string, unknown>;
  api: ListApi;
  /** Entries carry `isDefault`, shown as a "Default" badge. */
  hasDefault?: boolean;
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The fixed words of a list's operations. */
export function listWords(texts: ListTexts) {
  const name = capitalised(texts.singular);
  return {
    addTitle: `Add ${texts.titleSingular}`,
    editTitle: `Edit ${texts.titleSingular}`,
    editDescription: `Make changes to the ${texts.singular}`,
    projectAddDescription: `Create a new ${texts.singular} for this project`,
    deleteTitle: `Delete ${texts.titleSingular}`,
    deleteQuestion: `Are you sure you want to delete this ${texts.singular}? This action cannot be undone.`,
    added: `${name} added successfully`,
    updated: `${name} updated successfully`,
    deleted: `${name} deleted successfully`,
    addFailed: `Failed to add ${texts.singular}`,
    updateFailed: `Failed to update ${texts.singular}`,
    deleteFailed: `Failed to delete ${texts.singular}`,
    defaultsDone: `Default ${texts.plural} created successfully`,
    defaultsFailed: `Failed to create default ${texts.plural}`,
    empty: `No ${texts.plural} yet.`,
    orgHeading: `Organisation ${texts.title}`,
    projectHeading: `Project ${texts.title}`
  };
}

/** The field messages of a filled-in form; empty when it may be sent. */
export function formErrors(fields: readonly FieldDef[], values: FormValues): Record<string, string> {
  const errors: Record<string, string> = {};
  for (const field of fields) {
    if (field.kind === 'checkbox') continue;
    const value = String(values[field.key] ?? '').trim();
    if (value === '') {
      if (field.required) errors[field.key] = field.required;
      continue;
    }
    const problem = field.check?.(value);
    if (problem) errors[field.key] = problem;
  }
  return errors;
}

/** A create's body: the descriptor's fields, a new id, the organisation and (for a project's own entry) the project. */
export function createBody<T extends SettingsEntry>(descriptor: ListDescriptor<T>, values: FormValues, context: SettingsContext, id = randomId()) {
  const body: Record<string, unknown> = { id, ...descriptor.toBody(values), organisationId: context.organisationId };
  if (context.projectId) body.projectId = context.projectId;
  return body;
}

/** Optional text: trimmed, null when empty. */
export const optional = (value: unknown) => {
  const text = String(value ?? '').trim();
  return text === '' ? null : text;
};
export const trimmed = (value: unknown) => String(value ?? '').trim();

/** A list a page shows: the descriptor with the entries it draws and, on a tax rate list, the default's setter. */
export interface ShownList {
  descriptor: ListDescriptor<SettingsEntry>;
  entries: SettingsEntry[];
  orgEntries: SettingsEntry[];
  onSetDefault?: (entry: SettingsEntry) => Promise<void>;
}

/** Pairs a descriptor with entries of its own type, so one list element can draw any of a page's lists. */
export function shownList<T extends SettingsEntry>(
  descriptor: ListDescriptor<T>,
  entries: T[],
  orgEntries: T[],
  onSetDefault?: (entry: T) => Promise<void>
): ShownList {
  // The descriptor only ever meets the entries given with it.
  return { descriptor, entries, orgEntries, onSetDefault } as unknown as ShownList;
}
