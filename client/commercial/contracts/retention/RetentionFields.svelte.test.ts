// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import type { RetentionSettings } from '../types';
import RetentionFields from './RetentionFields.svelte';
import { STANDARD_RETENTION } from './validation';

afterEach(() => {
  document.body.innerHTML = '';
});

function show(changes: Partial<RetentionSettings> = {}, errors = {}) {
  const value = $state({ ...STANDARD_RETENTION, ...changes });
  render(RetentionFields, { value, errors });
  return value;
}

describe('the retention fields', { timeout: 30_000 }, () => {
  it('names the maximum by the basis and hides the values a bank guarantee makes moot', async () => {
    const value = show();
    expect(screen.getByText('Base Retention Settings')).toBeTruthy();
    expect(screen.getByText('Release Trigger Settings')).toBeTruthy();
    expect(screen.getByLabelText('Retention Rate (%)')).toBeTruthy();
    expect(screen.getByLabelText('Max Retention (% of contract)')).toBeTruthy();

    await fireEvent.change(screen.getByLabelText('Retention Basis'), { target: { value: 'max_value' } });
    expect(screen.getByLabelText('Max Retention Value ($)')).toBeTruthy();

    await fireEvent.change(screen.getByLabelText('Retention Basis'), { target: { value: 'bank_guarantee' } });
    expect(value.retentionBasis).toBe('bank_guarantee');
    expect(screen.queryByLabelText('Retention Rate (%)')).toBeNull();
    expect(screen.getByText('No retention withheld — covered by bank guarantee.')).toBeTruthy();
  });

  it('keeps variations on the base until given a basis of their own, and writes typed values back', async () => {
    const value = show();
    expect(screen.getByRole('option', { name: 'Same as base' })).toBeTruthy();
    expect(screen.queryByLabelText('Variation Retention Rate (%)')).toBeNull();

    await fireEvent.change(screen.getByLabelText('Variation Retention Basis'), { target: { value: 'percentage' } });
    await fireEvent.input(screen.getByLabelText('Variation Retention Rate (%)'), { target: { value: '2.5' } });
    expect(value.retentionVariationBasis).toBe('percentage');
    expect(value.retentionVariationInitialRate).toBe('2.5');

    await fireEvent.change(screen.getByLabelText('Variation Retention Basis'), { target: { value: 'bank_guarantee' } });
    expect(screen.getByText('No variation retention — covered by bank guarantee.')).toBeTruthy();

    await fireEvent.change(screen.getByLabelText('Variation Retention Basis'), { target: { value: '' } });
    expect(value.retentionVariationBasis).toBeNull();

    await fireEvent.input(screen.getByLabelText('Min Approval (%)'), { target: { value: '' } });
    expect(value.retentionReleaseTriggerMinApproval).toBeNull();
  });

  it('shows a message beside its field', () => {
    show({}, { retentionInitialRate: 'Initial retention rate must be between 0 and 100' });
    const input = screen.getByLabelText('Retention Rate (%)');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByText('Initial retention rate must be between 0 and 100').id).toBe(input.getAttribute('aria-describedby'));
  });
});
