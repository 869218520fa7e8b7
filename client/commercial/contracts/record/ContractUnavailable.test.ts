// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ContractUnavailable from './ContractUnavailable.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

describe('contract unavailable', () => {
  it('says the contract was not found and leads back to the register', () => {
    render(ContractUnavailable, { registerHref: '/o1/p1/contracts' });
    expect(screen.getByRole('region', { name: 'Contract not found' })).toBeTruthy();
    expect(screen.getByText('It may have been deleted, or you may not have access to it.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Back to Contracts' }).getAttribute('href')).toBe('/o1/p1/contracts');
  });

  it('offers a retry when the contract could not be read', async () => {
    const onRetry = vi.fn();
    render(ContractUnavailable, { registerHref: '/o1/p1/contracts', failed: true, onRetry });
    expect(screen.getByRole('heading', { level: 1, name: 'Failed to load contract' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(onRetry).toHaveBeenCalledOnce();
  });
});
