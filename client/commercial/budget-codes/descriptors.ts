// Cost types as a settings list; the activation of cost codes goes through the same switch calls.

import { CONTRACT_TEMPLATES, BUDGET_TEMPLATES, post, put, remove, withId } from '$commercial/settings/api';
import { optional, trimmed, type ListDescriptor } from '$commercial/settings/list-descriptor';
import { costTypeCodeProblem } from './budget-code';
import type { CostType } from './types';

const needProject = (projectId: string | null) => {
  if (!projectId) throw new Error('A project is needed here');
  return projectId;
};

export const costTypes: ListDescriptor<CostType> = {
  key: 'cost-types',
  texts: {
    title: 'Cost Types',
    titleSingular: 'Cost Type',
    singular: 'cost type',
    plural: 'cost types',
    addDescription: 'Create a new cost type template for your organisation',
    activationScope: 'for project',
    activateAll: 'Activate All',
    deactivateAll: 'Deactivate All'
  },
  columns: [
    { label: 'Code', cell: (entry) => ({ text: entry.code, mono: true }) },
    { label: 'Name', cell: (entry) => ({ text: entry.name }) },
    { label: 'Description', cell: (entry) => ({ text: entry.description ?? '' }) }
  ],
  fields: [
    { key: 'code', label: 'Code', kind: 'text', placeholder: 'MAT', required: 'Code is required', check: costTypeCodeProblem },
    { key: 'name', label: 'Name', kind: 'text', required: 'Name is required' },
    { key: 'description', label: 'Description', kind: 'textarea', placeholder: 'Optional description' }
  ],
  toForm: (entry) => ({ code: entry?.code ?? '', name: entry?.name ?? '', description: entry?.description ?? '' }),
  toBody: (values) => ({ code: trimmed(values.code), name: trimmed(values.name), description: optional(values.description) }),
  api: {
    create: (_context, body) => post(`${CONTRACT_TEMPLATES}/cost-types`, body),
    update: (_context, id, body) => put(withId(`${CONTRACT_TEMPLATES}/cost-types`, id), body),
    remove: (_context, id) => remove(withId(`${CONTRACT_TEMPLATES}/cost-types`, id)),
    defaults: (context) => post(`${BUDGET_TEMPLATES}/cost-types/defaults`, { organisationId: context.organisationId }),
    activate: (context, id, isActive) =>
      post('/api/contracts/cost-types/activate', { costTypeId: id, projectId: needProject(context.projectId), isActive })
  }
};

export const activateCostCode = (projectId: string, costCodeId: string, isActive: boolean) =>
  post('/api/contracts/cost-codes/activate', { costCodeId, projectId, isActive });

export const COST_CODE_WORDS = { singular: 'cost code', plural: 'cost codes', scope: 'for project' };
