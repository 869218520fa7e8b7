import { describe, expect, it } from 'vitest';
import { badgeStyleLabel, badgeStyleOf } from './badge-styles';
import { maxLabel, retentionBody, retentionErrors, retentionForm } from './retention';
import { withOnlyDefault } from './tax-rates';
import type { RetentionDefaults, TaxRate } from './types';

describe('badge styles', () => {
  it.each([
    ['success', 'success', 'Success'],
    ['outline', 'outline', 'Outline'],
    ['purple', 'default', 'Default'],
    [null, 'default', 'Default'],
    ['', 'default', 'Default']
  ])('%s shows and edits as %s', (stored, style, label) => {
    expect(badgeStyleOf(stored)).toBe(style);
    expect(badgeStyleLabel(stored)).toBe(label);
  });
});

describe('withOnlyDefault', () => {
  const rate = (id: string, isDefault: boolean): TaxRate => ({
    id, code: id, name: id, rate: 10, isDefault, description: null, organisationId: 'o1', projectId: null
  });

  it('clears the flag on the first default in both lists when a second is chosen', () => {
    const { own, org } = withOnlyDefault([rate('p1', false), rate('p2', true)], [rate('o1', true), rate('o2', false)], 'o2');
    expect(own.map((r) => r.isDefault)).toEqual([false, false]);
    expect(org.map((r) => r.isDefault)).toEqual([false, true]);
  });
});

describe('retention defaults editor', () => {
  const none: RetentionDefaults = {
    retentionBasis: null,
    retentionMaxValue: null,
    retentionInitialRate: null,
    retentionVariationBasis: null,
    retentionVariationMaxValue: null,
    retentionVariationInitialRate: null,
    retentionReleaseTriggerMinApproval: null,
    retentionReleaseTriggerInitialReleaseAmount: null
  };

  it.each([['no defaults', null], ['defaults with nothing set', none]])('starts from percentage, 5 and 10 with %s', (_name, given) => {
    expect(retentionForm(given)).toMatchObject({ basis: 'percentage', maxValue: '5', initialRate: '10', variationBasis: '' });
  });

  it('keeps a stored empty maximum empty (no cap) and round-trips the rest', () => {
    const stored = { ...none, retentionBasis: 'max_value', retentionInitialRate: '5', retentionVariationBasis: 'percentage', retentionVariationInitialRate: '2.5' };
    const form = retentionForm(stored);
    expect(form.maxValue).toBe('');
    expect(retentionBody(form)).toEqual(stored);
  });

  it('drops the variation values when the variation follows the primary settings', () => {
    const form = { ...retentionForm(null), variationBasis: '' as const, variationInitialRate: '7' };
    expect(retentionBody(form)).toMatchObject({ retentionVariationBasis: null, retentionVariationInitialRate: null });
  });

  it.each([
    ['a rate over 100', { initialRate: '120' }, 'initialRate'],
    ['a rate that is not a number', { initialRate: 'ten' }, 'initialRate'],
    ['a percentage maximum over 100', { maxValue: '150' }, 'maxValue'],
    ['a negative amount maximum', { basis: 'max_value' as const, maxValue: '-1' }, 'maxValue'],
    ['a release share over 100', { initialRelease: '101' }, 'initialRelease']
  ])('refuses %s', (_name, change, field) => {
    expect(Object.keys(retentionErrors({ ...retentionForm(null), ...change }))).toEqual([field]);
  });

  it('accepts an amount maximum over 100 and empty fields', () => {
    expect(retentionErrors({ ...retentionForm(null), basis: 'max_value', maxValue: '250000', initialRate: '' })).toEqual({});
  });

  it('labels the maximum by basis', () => {
    expect(maxLabel('max_value')).toBe('Max Retention ($)');
    expect(maxLabel('percentage')).toBe('Max Retention (%)');
  });
});
