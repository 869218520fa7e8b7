// The retention defaults editor: what it starts from, what it checks and what it sends. Numbers
// travel as the text that was typed; an empty field is sent as null ("No cap" for a maximum).

import type { RetentionBasis, RetentionDefaults } from './types';

export const RETENTION_BASES: ReadonlyArray<{ value: RetentionBasis; label: string }> = [
  { value: 'percentage', label: 'Percentage' },
  { value: 'max_value', label: 'Max Value' },
  { value: 'bank_guarantee', label: 'Bank Guarantee' }
];

export interface RetentionForm {
  basis: RetentionBasis;
  maxValue: string;
  initialRate: string;
  /** Empty: the same as the primary settings. */
  variationBasis: RetentionBasis | '';
  variationMaxValue: string;
  variationInitialRate: string;
  minApproval: string;
  initialRelease: string;
}

export type RetentionErrors = Partial<Record<keyof RetentionForm, string>>;

const FIELDS: ReadonlyArray<keyof RetentionDefaults> = [
  'retentionBasis',
  'retentionMaxValue',
  'retentionInitialRate',
  'retentionVariationBasis',
  'retentionVariationMaxValue',
  'retentionVariationInitialRate',
  'retentionReleaseTriggerMinApproval',
  'retentionReleaseTriggerInitialReleaseAmount'
];

const isBasis = (value: unknown): value is RetentionBasis => RETENTION_BASES.some((basis) => basis.value === value);
const asText = (value: unknown) => (value === null || value === undefined ? '' : String(value));

function isEmpty(defaults: RetentionDefaults | null | undefined): boolean {
  return !defaults || FIELDS.every((field) => defaults[field] === null || defaults[field] === undefined || defaults[field] === '');
}

/** The editor's values: the given defaults, else basis percentage, maximum 5 and rate 10. */
export function retentionForm(defaults: RetentionDefaults | null | undefined): RetentionForm {
  if (isEmpty(defaults)) {
    return {
      basis: 'percentage',
      maxValue: '5',
      initialRate: '10',
      variationBasis: '',
      variationMaxValue: '',
      variationInitialRate: '',
      minApproval: '',
      initialRelease: ''
    };
  }
  const given = defaults as RetentionDefaults;
  return {
    basis: isBasis(given.retentionBasis) ? given.retentionBasis : 'percentage',
    maxValue: asText(given.retentionMaxValue),
    initialRate: asText(given.retentionInitialRate),
    variationBasis: isBasis(given.retentionVariationBasis) ? given.retentionVariationBasis : '',
    variationMaxValue: asText(given.retentionVariationMaxValue),
    variationInitialRate: asText(given.retentionVariationInitialRate),
    minApproval: asText(given.retentionReleaseTriggerMinApproval),
    initialRelease: asText(given.retentionReleaseTriggerInitialReleaseAmount)
  };
}

/** The maximum is a share of the contract unless the basis caps it as an amount. */
export function maxLabel(basis: RetentionBasis | ''): string {
  return basis === 'max_value' ? 'Max Retention ($)' : 'Max Retention (%)';
}

const PERCENT = 'Enter a number between 0 and 100';
const AMOUNT = 'Enter an amount of 0 or more';

function problem(text: string, kind: 'percent' | 'amount'): string | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return undefined;
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return kind === 'percent' ? PERCENT : AMOUNT;
  if (kind === 'amount') return value < 0 ? AMOUNT : undefined;
  return value < 0 || value > 100 ? PERCENT : undefined;
}

export function retentionErrors(form: RetentionForm): RetentionErrors {
  const errors: RetentionErrors = {};
  const check = (field: keyof RetentionForm, kind: 'percent' | 'amount') => {
    const found = problem(String(form[field]), kind);
    if (found) errors[field] = found;
  };
  check('initialRate', 'percent');
  check('maxValue', form.basis === 'max_value' ? 'amount' : 'percent');
  if (form.variationBasis) {
    check('variationInitialRate', 'percent');
    check('variationMaxValue', form.variationBasis === 'max_value' ? 'amount' : 'percent');
  }
  check('minApproval', 'percent');
  check('initialRelease', 'percent');
  return errors;
}

const orNull = (text: string) => (text.trim() === '' ? null : text.trim());

/** What a save sends; the variation values go only with a variation basis of their own. */
export function retentionBody(form: RetentionForm): RetentionDefaults {
  const ownVariation = form.variationBasis !== '';
  return {
    retentionBasis: form.basis,
    retentionMaxValue: orNull(form.maxValue),
    retentionInitialRate: orNull(form.initialRate),
    retentionVariationBasis: ownVariation ? form.variationBasis : null,
    retentionVariationMaxValue: ownVariation ? orNull(form.variationMaxValue) : null,
    retentionVariationInitialRate: ownVariation ? orNull(form.variationInitialRate) : null,
    retentionReleaseTriggerMinApproval: orNull(form.minApproval),
    retentionReleaseTriggerInitialReleaseAmount: orNull(form.initialRelease)
  };
}
