// A contract's retention settings: what a new contract starts from, what is checked before they
// are sent, and what is sent. Numbers stay the text that was typed; an empty input is null.

import type { ContractRetentionBasis, RetentionSettings } from '../types';

export type RetentionErrors = Partial<Record<keyof RetentionSettings, string>>;

export const INITIAL_RATE_INVALID = 'Initial retention rate must be between 0 and 100';
export const MAX_VALUE_INVALID = 'Max retention value must be positive';
export const VARIATION_RATE_INVALID = 'Variation initial rate must be between 0 and 100';
export const VARIATION_MAX_INVALID = 'Variation max retention value must be positive';
export const MIN_APPROVAL_INVALID = 'Min approval percentage must be between 0 and 100';
export const INITIAL_RELEASE_INVALID = 'Initial release amount must be between 0 and 100';

export const BASES: ReadonlyArray<{ value: ContractRetentionBasis; label: string }> = [
  { value: 'percentage', label: 'Percentage' },
  { value: 'max_value', label: 'Max Value' },
  { value: 'bank_guarantee', label: 'Bank Guarantee' }
];

const KNOWN_BASES: readonly string[] = ['percentage', 'max_value', 'bank_guarantee', 'tiered'];

export const STANDARD_RETENTION: Readonly<RetentionSettings> = {
  retentionBasis: 'percentage',
  retentionInitialRate: '10',
  retentionMaxValue: '5',
  retentionVariationBasis: null,
  retentionVariationInitialRate: null,
  retentionVariationMaxValue: null,
  retentionReleaseTriggerMinApproval: '90',
  retentionReleaseTriggerInitialReleaseAmount: '50'
};

const FIELDS = Object.keys(STANDARD_RETENTION) as (keyof RetentionSettings)[];

function text(value: unknown): string | null {
  if (value === null || value === undefined) return null;
  const trimmed = String(value).trim();
  return trimmed === '' ? null : trimmed;
}

function basis(value: unknown): ContractRetentionBasis | null {
  return typeof value === 'string' && KNOWN_BASES.includes(value) ? (value as ContractRetentionBasis) : null;
}

/**
 * What a new contract starts from: the project's defaults when it has any, else the standard
 * settings. A default left unset takes the standard value, except the maximum, whose absence
 * means no cap; the variation settings stay as given (unset is "Same as base").
 */
export function retentionFromDefaults(defaults: RetentionSettings | null | undefined): RetentionSettings {
  const given = defaults as Record<string, unknown> | null | undefined;
  if (!given || FIELDS.every((field) => text(given[field]) === null)) return { ...STANDARD_RETENTION };
  const ownVariation = basis(given.retentionVariationBasis);
  return {
    retentionBasis: basis(given.retentionBasis) ?? 'percentage',
    retentionInitialRate: text(given.retentionInitialRate) ?? STANDARD_RETENTION.retentionInitialRate,
    retentionMaxValue: text(given.retentionMaxValue),
    retentionVariationBasis: ownVariation,
    retentionVariationInitialRate: ownVariation ? text(given.retentionVariationInitialRate) : null,
    retentionVariationMaxValue: ownVariation ? text(given.retentionVariationMaxValue) : null,
    retentionReleaseTriggerMinApproval: text(given.retentionReleaseTriggerMinApproval) ?? STANDARD_RETENTION.retentionReleaseTriggerMinApproval,
    retentionReleaseTriggerInitialReleaseAmount:
      text(given.retentionReleaseTriggerInitialReleaseAmount) ?? STANDARD_RETENTION.retentionReleaseTriggerInitialReleaseAmount
  };
}

/** A plain decimal ("12", "7.5", ".5"); anything else (hex, exponents, words) is not a number here. */
function decimal(value: string | null): number | null | undefined {
  const trimmed = text(value);
  if (trimmed === null) return null;
  return /^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(trimmed) ? Number(trimmed) : undefined;
}

const percentOk = (value: string | null) => {
  const number = decimal(value);
  return number === null || (number !== undefined && number >= 0 && number <= 100);
};
const amountOk = (value: string | null) => {
  const number = decimal(value);
  return number === null || (number !== undefined && number >= 0);
};

/** Whether a basis withholds anything, so its rate and maximum mean something. */
export const withholds = (value: ContractRetentionBasis | null) => value !== null && value !== 'bank_guarantee';

/**
 * The messages for the values the user can see: the rate and maximum only where the basis
 * withholds, the variation values only under a variation basis of their own.
 */
export function validateRetention(value: RetentionSettings): RetentionErrors {
  const errors: RetentionErrors = {};
  if (withholds(value.retentionBasis)) {
    if (!percentOk(value.retentionInitialRate)) errors.retentionInitialRate = INITIAL_RATE_INVALID;
    if (!amountOk(value.retentionMaxValue)) errors.retentionMaxValue = MAX_VALUE_INVALID;
  }
  if (withholds(value.retentionVariationBasis)) {
    if (!percentOk(value.retentionVariationInitialRate)) errors.retentionVariationInitialRate = VARIATION_RATE_INVALID;
    if (!amountOk(value.retentionVariationMaxValue)) errors.retentionVariationMaxValue = VARIATION_MAX_INVALID;
  }
  if (!percentOk(value.retentionReleaseTriggerMinApproval)) errors.retentionReleaseTriggerMinApproval = MIN_APPROVAL_INVALID;
  if (!percentOk(value.retentionReleaseTriggerInitialReleaseAmount)) {
    errors.retentionReleaseTriggerInitialReleaseAmount = INITIAL_RELEASE_INVALID;
  }
  return errors;
}

/**
 * What is sent: trimmed text, empty as null, and nothing for values hidden by the basis (a bank
 * guarantee withholds nothing; "Same as base" has no variation values of its own), so a value
 * the user cannot see can never be refused.
 */
export function retentionPayload(value: RetentionSettings): RetentionSettings {
  const base = withholds(value.retentionBasis);
  const variation = withholds(value.retentionVariationBasis);
  return {
    retentionBasis: value.retentionBasis,
    retentionInitialRate: base ? text(value.retentionInitialRate) : null,
    retentionMaxValue: base ? text(value.retentionMaxValue) : null,
    retentionVariationBasis: value.retentionVariationBasis,
    retentionVariationInitialRate: variation ? text(value.retentionVariationInitialRate) : null,
    retentionVariationMaxValue: variation ? text(value.retentionVariationMaxValue) : null,
    retentionReleaseTriggerMinApproval: text(value.retentionReleaseTriggerMinApproval),
    retentionReleaseTriggerInitialReleaseAmount: text(value.retentionReleaseTriggerInitialReleaseAmount)
  };
}
