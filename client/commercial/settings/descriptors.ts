// The contract and procurement settings lists, each described once for the shared list component.

import {
  CONTRACT_TEMPLATES,
  PROCUREMENT_TEMPLATES,
  post,
  projectContractTemplates,
  projectProcurement,
  put,
  remove,
  withId
} from './api';
import { BADGE_STYLES, badgeStyleLabel, badgeStyleOf } from './badge-styles';
import { optional, trimmed, type FieldDef, type ListDescriptor, type ListTexts } from './list-descriptor';
import { formatRate } from './tax-rates';
import type { ComplianceType, ContractStatus, ContractType, ProcurementCategory, ProcurementStatus, SettingsContext, TaxRate } from './types';

const NAME: FieldDef = { key: 'name', label: 'Name', kind: 'text', required: 'Name is required' };
const DESCRIPTION: FieldDef = { key: 'description', label: 'Description', kind: 'textarea', placeholder: 'Optional description' };

const contractTexts = (title: string, titleSingular: string, singular: string, plural: string, addDescription: string): ListTexts => ({
  title,
  titleSingular,
  singular,
  plural,
  addDescription,
  activationScope: 'for this project',
  activateAll: 'Activate all',
  deactivateAll: 'Deactivate all'
});

/** The project's own entries need a project; only the organisation's are switched per project. */
function requireProject(context: SettingsContext): string {
  if (!context.projectId) throw new Error('A project is needed here');
  return context.projectId;
}

// ---- contract types ----------------------------------------------------------------------------

const PREFIX_PATTERN = /^[A-Za-z0-9]{1,10}$/;

export const contractTypes: ListDescriptor<ContractType> = {
  key: 'contract-types',
  texts: contractTexts('Contract Types', 'Contract Type', 'contract type', 'contract types', 'Create a new contract type template for your organisation'),
  columns: [
    { label: 'Name', cell: (entry) => ({ text: entry.name }) },
    { label: 'Prefix', cell: (entry) => ({ text: entry.contractTypePrefix ?? '', mono: true }) },
    { label: 'Description', cell: (entry) => ({ text: entry.description ?? '' }) }
  ],
  fields: [
    NAME,
    {
      key: 'contractTypePrefix',
      label: 'Prefix',
      kind: 'text',
      placeholder: 'HC',
      hint: 'Starts the numbers of contracts of this type',
      required: 'Prefix is required',
      check: (value) => (PREFIX_PATTERN.test(value) ? undefined : 'Use 1 to 10 letters or digits')
    },
    DESCRIPTION
  ],
  toForm: (entry) => ({ name: entry?.name ?? '', contractTypePrefix: entry?.contractTypePrefix ?? '', description: entry?.description ?? '' }),
  toBody: (values) => ({
    name: trimmed(values.name),
    description: optional(values.description),
    contractTypePrefix: trimmed(values.contractTypePrefix).toUpperCase()
  }),
  api: {
    create: (_context, body) => post(`${CONTRACT_TEMPLATES}/types`, body),
    update: (_context, id, body) => put(withId(`${CONTRACT_TEMPLATES}/types`, id), body),
    remove: (_context, id) => remove(withId(`${CONTRACT_TEMPLATES}/types`, id)),
    defaults: (context) => post(`${CONTRACT_TEMPLATES}/contract-types/defaults`, { organisationId: context.organisationId }),
    projectDefaults: (context) =>
      post(`${projectContractTemplates(requireProject(context))}/contract-types/defaults`, { organisationId: context.organisationId }),
    activate: (context, id, isActive) =>
      post('/api/contracts/contract-types/activate', { contractTypeId: id, projectId: requireProject(context), isActive })
  }
};

// ---- contract statuses -------------------------------------------------------------------------

const STYLE_OPTIONS = BADGE_STYLES.map((style) => ({ value: style.value, label: style.label }));

export const contractStatuses: ListDescriptor<ContractStatus> = {
  key: 'contract-statuses',
  texts: contractTexts(
    'Contract Statuses',
    'Contract Status',
    'contract status',
    'contract statuses',
    'Create a new contract status template for your organisation'
  ),
  columns: [
    { label: 'Name', cell: (entry) => ({ badge: entry.name, style: badgeStyleOf(entry.contractStatusStyle) }) },
    { label: 'Badge Style', cell: (entry) => ({ text: badgeStyleLabel(entry.contractStatusStyle) }) },
    { label: 'Description', cell: (entry) => ({ text: entry.description ?? '' }) }
  ],
  fields: [NAME, DESCRIPTION, { key: 'contractStatusStyle', label: 'Badge Style', kind: 'select', options: STYLE_OPTIONS }],
  toForm: (entry) => ({
    name: entry?.name ?? '',
    description: entry?.description ?? '',
    contractStatusStyle: badgeStyleOf(entry?.contractStatusStyle)
  }),
  toBody: (values) => ({
    name: trimmed(values.name),
    description: optional(values.description),
    contractStatusStyle: badgeStyleOf(values.contractStatusStyle)
  }),
  api: {
    create: (_context, body) => post(`${CONTRACT_TEMPLATES}/statuses`, body),
    update: (_context, id, body) => put(withId(`${CONTRACT_TEMPLATES}/statuses`, id), body),
    remove: (_context, id) => remove(withId(`${CONTRACT_TEMPLATES}/statuses`, id)),
    defaults: (context) => post(`${CONTRACT_TEMPLATES}/contract-statuses/defaults`, { organisationId: context.organisationId }),
    projectDefaults: (context) =>
      post(`${projectContractTemplates(requireProject(context))}/contract-statuses/defaults`, { organisationId: context.organisationId }),
    activate: (context, id, isActive) =>
      post('/api/contracts/contract-statuses/activate', { contractStatusId: id, projectId: requireProject(context), isActive })
  }
};

// ---- tax rates ---------------------------------------------------------------------------------

function rateProblem(value: string): string | undefined {
  const rate = Number(value);
  return Number.isFinite(rate) && rate >= 0 && rate <= 100 ? undefined : 'Enter a rate between 0 and 100';
}

export const taxRates: ListDescriptor<TaxRate> = {
  key: 'tax-rates',
  hasDefault: true,
  texts: contractTexts('Tax Rates', 'Tax Rate', 'tax rate', 'tax rates', 'Add a new tax rate for schedule of values items.'),
  columns: [
    { label: 'Code', cell: (entry) => ({ text: entry.code, mono: true }) },
    { label: 'Name', cell: (entry) => ({ text: entry.name }) },
    { label: 'Rate', cell: (entry) => ({ text: formatRate(entry.rate) }) },
    { label: 'Description', cell: (entry) => ({ text: entry.description ?? '' }) }
  ],
  fields: [
    { key: 'code', label: 'Code', kind: 'text', placeholder: 'GST', required: 'Code is required' },
    NAME,
    { key: 'rate', label: 'Rate (%)', kind: 'number', placeholder: '10', required: 'Rate is required', check: rateProblem },
    { key: 'isDefault', label: 'Default tax rate', kind: 'checkbox', organisationOnly: true },
    DESCRIPTION
  ],
  toForm: (entry) => ({
    code: entry?.code ?? '',
    name: entry?.name ?? '',
    rate: entry ? String(entry.rate) : '',
    isDefault: entry?.isDefault ?? false,
    description: entry?.description ?? ''
  }),
  toBody: (values) => ({
    code: trimmed(values.code),
    name: trimmed(values.name),
    rate: Number(trimmed(values.rate)),
    isDefault: values.isDefault === true,
    description: optional(values.description)
  }),
  api: {
    create: (_context, body) => post(`${CONTRACT_TEMPLATES}/tax-rates`, body),
    update: (_context, id, body) => put(withId(`${CONTRACT_TEMPLATES}/tax-rates`, id), body),
    remove: (_context, id) => remove(withId(`${CONTRACT_TEMPLATES}/tax-rates`, id)),
    defaults: (context) => post(`${CONTRACT_TEMPLATES}/tax-rates/defaults`, { organisationId: context.organisationId }),
    activate: (context, id, isActive) => post('/api/contracts/tax-rates/activate', { taxRateId: id, projectId: requireProject(context), isActive })
  }
};

// ---- compliance document types -----------------------------------------------------------------

export const COMPLIANCE_CATEGORIES = [
  { value: 'insurance', label: 'Insurance' },
  { value: 'report', label: 'Report' },
  { value: 'declaration', label: 'Declaration' },
  { value: 'certification', label: 'Certification' },
  { value: 'other', label: 'Other' }
] as const;

export const COMPLIANCE_FREQUENCIES = [
  { value: 'once', label: 'Once' },
  { value: 'monthly', label: 'Monthly' },
  { value: 'per_claim', label: 'Per Claim' }
] as const;

const labelOf = (options: ReadonlyArray<{ value: string; label: string }>, value: string) =>
  options.find((option) => option.value === value)?.label ?? value;
const known = (options: ReadonlyArray<{ value: string }>, value: unknown, fallback: string) =>
  options.some((option) => option.value === value) ? String(value) : fallback;

export const complianceTypes: ListDescriptor<ComplianceType> = {
  key: 'compliance-documents',
  texts: contractTexts(
    'Compliance Documents',
    'Compliance Document Type',
    'compliance document type',
    'compliance document types',
    'Create a new compliance document type for contracts'
  ),
  columns: [
    { label: 'Name', cell: (entry) => ({ text: entry.name }) },
    { label: 'Category', cell: (entry) => ({ text: labelOf(COMPLIANCE_CATEGORIES, entry.category) }) },
    { label: 'Frequency', cell: (entry) => ({ text: labelOf(COMPLIANCE_FREQUENCIES, entry.frequency) }) },
    { label: 'Required', cell: (entry) => ({ flag: entry.isRequired === true, label: 'Required' }) }
  ],
  fields: [
    NAME,
    DESCRIPTION,
    { key: 'category', label: 'Category', kind: 'select', options: COMPLIANCE_CATEGORIES },
    { key: 'frequency', label: 'Frequency', kind: 'select', options: COMPLIANCE_FREQUENCIES },
    { key: 'isRequired', label: 'Make this document type required', kind: 'checkbox' }
  ],
  toForm: (entry) => ({
    name: entry?.name ?? '',
    description: entry?.description ?? '',
    category: known(COMPLIANCE_CATEGORIES, entry?.category, 'insurance'),
    frequency: known(COMPLIANCE_FREQUENCIES, entry?.frequency, 'once'),
    isRequired: entry?.isRequired ?? false
  }),
  toBody: (values) => ({
    name: trimmed(values.name),
    description: optional(values.description),
    category: known(COMPLIANCE_CATEGORIES, values.category, 'other'),
    isRequired: values.isRequired === true,
    frequency: known(COMPLIANCE_FREQUENCIES, values.frequency, 'once')
  }),
  api: {
    create: (_context, body) => post(`${CONTRACT_TEMPLATES}/compliance-types`, body),
    update: (_context, id, body) => put(withId(`${CONTRACT_TEMPLATES}/compliance-types`, id), body),
    remove: (_context, id) => remove(withId(`${CONTRACT_TEMPLATES}/compliance-types`, id)),
    defaults: (context) => post(`${CONTRACT_TEMPLATES}/compliance-types/defaults`, { organisationId: context.organisationId }),
    activate: (context, id, isActive) =>
      post(`${CONTRACT_TEMPLATES}/compliance-types/activate`, { complianceDocumentTypeId: id, projectId: requireProject(context), isActive })
  }
};

// ---- procurement -------------------------------------------------------------------------------

/** Organisation templates and a project's own entries live under different paths. */
function procurementPath(context: SettingsContext, kind: 'statuses' | 'categories'): string {
  if (context.projectId) return `${projectProcurement(context.projectId)}/${kind}`;
  return `${PROCUREMENT_TEMPLATES}/procurement-${kind}`;
}

const procurementTexts = (title: string, titleSingular: string, singular: string, plural: string, addDescription: string): ListTexts => ({
  ...contractTexts(title, titleSingular, singular, plural, addDescription)
});

export const procurementStatuses: ListDescriptor<ProcurementStatus> = {
  key: 'statuses',
  texts: procurementTexts(
    'Procurement Statuses',
    'Procurement Status',
    'procurement status',
    'procurement statuses',
    'Create a new procurement status template for your organisation'
  ),
  columns: [
    { label: 'Name', cell: (entry) => ({ badge: entry.name, style: badgeStyleOf(entry.statusStyle) }) },
    { label: 'Badge Style', cell: (entry) => ({ text: badgeStyleLabel(entry.statusStyle) }) },
    { label: 'Description', cell: (entry) => ({ text: entry.description ?? '' }) }
  ],
  fields: [NAME, DESCRIPTION, { key: 'statusStyle', label: 'Badge Style', kind: 'select', options: STYLE_OPTIONS }],
  toForm: (entry) => ({ name: entry?.name ?? '', description: entry?.description ?? '', statusStyle: badgeStyleOf(entry?.statusStyle) }),
  toBody: (values) => ({ name: trimmed(values.name), description: optional(values.description), statusStyle: badgeStyleOf(values.statusStyle) }),
  api: {
    create: (context, body) => post(procurementPath(context, 'statuses'), body),
    update: (context, id, body) => put(withId(procurementPath(context, 'statuses'), id), body),
    remove: (context, id) => remove(withId(procurementPath(context, 'statuses'), id)),
    defaults: (context) => post(`${PROCUREMENT_TEMPLATES}/procurement-statuses/defaults`, { organisationId: context.organisationId }),
    projectDefaults: (context) =>
      post(`${projectProcurement(requireProject(context))}/statuses/defaults`, { organisationId: context.organisationId, projectId: context.projectId }),
    activate: (context, id, isActive) =>
      post(`${projectProcurement(requireProject(context))}/statuses/activate`, { statusId: id, projectId: context.projectId, isActive })
  }
};

export const procurementCategories: ListDescriptor<ProcurementCategory> = {
  key: 'categories',
  texts: procurementTexts(
    'Procurement Categories',
    'Procurement Category',
    'procurement category',
    'procurement categories',
    'Create a new procurement category template for your organisation'
  ),
  columns: [
    { label: 'Name', cell: (entry) => ({ text: entry.name }) },
    { label: 'Description', cell: (entry) => ({ text: entry.description ?? '' }) }
  ],
  fields: [NAME, DESCRIPTION],
  toForm: (entry) => ({ name: entry?.name ?? '', description: entry?.description ?? '' }),
  toBody: (values) => ({ name: trimmed(values.name), description: optional(values.description) }),
  api: {
    create: (context, body) => post(procurementPath(context, 'categories'), body),
    update: (context, id, body) => put(withId(procurementPath(context, 'categories'), id), body),
    remove: (context, id) => remove(withId(procurementPath(context, 'categories'), id)),
    defaults: (context) => post(`${PROCUREMENT_TEMPLATES}/procurement-categories/defaults`, { organisationId: context.organisationId }),
    projectDefaults: (context) =>
      post(`${projectProcurement(requireProject(context))}/categories/defaults`, {
        organisationId: context.organisationId,
        projectId: context.projectId
      }),
    activate: (context, id, isActive) =>
      post(`${projectProcurement(requireProject(context))}/categories/activate`, { categoryId: id, projectId: context.projectId, isActive })
  }
};
