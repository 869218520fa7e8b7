// @vitest-environment jsdom
import { render, screen, within } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import ContractHeader from './ContractHeader.svelte';
import type { Contract } from '$commercial/contracts/types';

const contract = {
  id: 'c1',
  contractNumber: 'SC-001',
  title: 'Bulk earthworks',
  contractType: { id: 't1', name: 'Subcontract', prefix: 'SC' },
  contractStatus: { id: 's1', name: 'Executed', style: 'made-up-style' },
  contractedOrganisation: { id: 'org2', name: 'Dirt Movers Pty Ltd', logoUrl: null }
} as Contract;

afterEach(() => {
  document.body.innerHTML = '';
});

function show(isHost: boolean, pathname: string) {
  render(ContractHeader, { contract, isHost, organisationId: 'o1', projectId: 'p1', pathname });
  return within(screen.getByRole('navigation', { name: 'Contract sections' })).getAllByRole('link');
}

describe('the contract header', () => {
  it('shows four tabs to the host with the active one marked', () => {
    const tabs = show(true, '/o1/p1/contracts/c1/settings');
    expect(tabs.map((tab) => tab.textContent?.trim())).toEqual(['Progress Claims', 'Variations', 'Contract Details', 'Settings']);
    expect(tabs.filter((tab) => tab.getAttribute('aria-current') === 'page').map((tab) => tab.textContent?.trim())).toEqual(['Settings']);
    expect(tabs[2].getAttribute('href')).toBe('/o1/p1/contracts/c1/contractdetails');
  });

  it('shows a partner three tabs', () => {
    const tabs = show(false, '/o1/p1/contracts/c1/contractdetails');
    expect(tabs.map((tab) => tab.textContent?.trim())).toEqual(['Progress Claims', 'Variations', 'Contract Details']);
    expect(tabs[2].getAttribute('aria-current')).toBe('page');
  });

  it('names the contract, its status, type and organisation, under a crumb back to the register', () => {
    show(true, '/o1/p1/contracts/c1/progressclaims');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toMatch(/SC-001\s*Bulk earthworks/);
    // An unknown status style still shows, in the default style.
    expect(screen.getByText('Executed').className).toContain('cs-badge-default');
    expect(screen.getByText('Subcontract')).toBeTruthy();
    expect(screen.getByText('Dirt Movers Pty Ltd')).toBeTruthy();
    const crumbs = within(screen.getByRole('navigation', { name: 'Breadcrumb' }));
    expect(crumbs.getByRole('link', { name: 'Contracts' }).getAttribute('href')).toBe('/o1/p1/contracts/register');
    expect(crumbs.getByText('SC-001').getAttribute('aria-current')).toBe('page');
  });
});
