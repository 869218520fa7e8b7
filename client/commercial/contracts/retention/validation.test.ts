import { describe, expect, it } from 'vitest';
import type { RetentionSettings } from '../types';
import {
  INITIAL_RATE_INVALID,
  INITIAL_RELEASE_INVALID,
  MAX_VALUE_INVALID,
  MIN_APPROVAL_INVALID,
  STANDARD_RETENTION,
  VARIATION_MAX_INVALID,
  VARIATION_RATE_INVALID,
  retentionFromDefaults,
  retentionPayload,
  validateRetention
} from './validation';

const settings = (changes: Partial<RetentionSettings>): RetentionSettings => ({ ...STANDARD_RETENTION, ...changes });

describe('retention defaults for a new contract', () => {
  it('uses the standard settings when the project has none', () => {
    const standard = {
      retentionBasis: 'percentage',
      retentionInitialRate: '10',
      retentionMaxValue: '5',
      retentionVariationBasis: null,
      retentionVariationInitialRate: null,
      retentionVariationMaxValue: null,
      retentionReleaseTriggerMinApproval: '90',
      retentionReleaseTriggerInitialReleaseAmount: '50'
    };
    expect(retentionFromDefaults(null)).toEqual(standard);
    const blank = Object.fromEntries(Object.keys(standard).map((key) => [key, null])) as unknown as RetentionSettings;
    expect(retentionFromDefaults(blank)).toEqual(standard);
  });

  it("takes the project's values, numbers as text, and keeps an unset maximum as no cap", () => {
    const defaults = {
      retentionBasis: 'max_value',
      retentionInitialRate: 7.5,
      retentionMaxValue: null,
      retentionVariationBasis: 'percentage',
      retentionVariationInitialRate: '5',
      retentionVariationMaxValue: '2.5',
      retentionReleaseTriggerMinApproval: null,
      retentionReleaseTriggerInitialReleaseAmount: '40'
    } as unknown as RetentionSettings;
    expect(retentionFromDefaults(defaults)).toEqual({
      retentionBasis: 'max_value',
      retentionInitialRate: '7.5',
      retentionMaxValue: null,
      retentionVariationBasis: 'percentage',
      retentionVariationInitialRate: '5',
      retentionVariationMaxValue: '2.5',
      retentionReleaseTriggerMinApproval: '90',
      retentionReleaseTriggerInitialReleaseAmount: '40'
    });
  });

  it('drops variation values without a variation basis and reads an unknown basis as percentage', () => {
    const defaults = settings({ retentionBasis: 'weekly' as never, retentionVariationInitialRate: '3' });
    const value = retentionFromDefaults(defaults);
    expect(value.retentionBasis).toBe('percentage');
    expect(value.retentionVariationInitialRate).toBeNull();
  });
});

describe('retention validation', () => {
  it.each<[string, Partial<RetentionSettings>, Partial<Record<keyof RetentionSettings, string>>]>([
    ['standard settings', {}, {}],
    ['empty values are allowed', { retentionInitialRate: null, retentionMaxValue: '' }, {}],
    ['rate above 100', { retentionInitialRate: '100.5' }, { retentionInitialRate: INITIAL_RATE_INVALID }],
    ['rate below 0', { retentionInitialRate: '-1' }, { retentionInitialRate: INITIAL_RATE_INVALID }],
    ['rate as a word', { retentionInitialRate: 'ten' }, { retentionInitialRate: INITIAL_RATE_INVALID }],
    ['rate in hex', { retentionInitialRate: '0x10' }, { retentionInitialRate: INITIAL_RATE_INVALID }],
    ['negative maximum', { retentionMaxValue: '-5' }, { retentionMaxValue: MAX_VALUE_INVALID }],
    ['amount cap above 100 is fine', { retentionBasis: 'max_value', retentionMaxValue: '250000' }, {}],
    [
      'bank guarantee ignores the hidden base values',
      { retentionBasis: 'bank_guarantee', retentionInitialRate: '500', retentionMaxValue: '-1' },
      {}
    ],
    ['same as base ignores the hidden variation values', { retentionVariationInitialRate: '500', retentionVariationMaxValue: '-1' }, {}],
    [
      'variation values under their own basis',
      { retentionVariationBasis: 'percentage', retentionVariationInitialRate: '101', retentionVariationMaxValue: '-1' },
      { retentionVariationInitialRate: VARIATION_RATE_INVALID, retentionVariationMaxValue: VARIATION_MAX_INVALID }
    ],
    ['variation bank guarantee', { retentionVariationBasis: 'bank_guarantee', retentionVariationInitialRate: '101' }, {}],
    [
      'release trigger bounds',
      { retentionReleaseTriggerMinApproval: '120', retentionReleaseTriggerInitialReleaseAmount: '-0.5' },
      { retentionReleaseTriggerMinApproval: MIN_APPROVAL_INVALID, retentionReleaseTriggerInitialReleaseAmount: INITIAL_RELEASE_INVALID }
    ],
    ['edges 0 and 100', { retentionInitialRate: '0', retentionReleaseTriggerMinApproval: '100' }, {}]
  ])('%s', (_name, changes, expected) => {
    expect(validateRetention(settings(changes))).toEqual(expected);
  });
});

describe('retention payload', () => {
  it('sends nothing the basis hides and trims the rest', () => {
    const payload = retentionPayload(
      settings({
        retentionBasis: 'bank_guarantee',
        retentionInitialRate: '10',
        retentionVariationInitialRate: '4',
        retentionReleaseTriggerMinApproval: ' 85 ',
        retentionReleaseTriggerInitialReleaseAmount: ' '
      })
    );
    expect(payload).toMatchObject({
      retentionBasis: 'bank_guarantee',
      retentionInitialRate: null,
      retentionMaxValue: null,
      retentionVariationBasis: null,
      retentionVariationInitialRate: null,
      retentionReleaseTriggerMinApproval: '85',
      retentionReleaseTriggerInitialReleaseAmount: null
    });
    expect(retentionPayload(settings({ retentionVariationBasis: 'max_value', retentionVariationMaxValue: '20000' })).retentionVariationMaxValue).toBe('20000');
  });
});
