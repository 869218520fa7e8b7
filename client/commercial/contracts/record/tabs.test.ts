import { describe, expect, it } from 'vitest';
import { activeTab, contractCrumbs, contractTabs, pageCrumbs } from './tabs';

const contract = '/o1/p1/contracts/c1';

describe('contract tabs', () => {
  it('gives the host four tabs and a partner three, without Settings', () => {
    expect(contractTabs(contract, true).map((tab) => tab.label)).toEqual(['Progress Claims', 'Variations', 'Contract Details', 'Settings']);
    expect(contractTabs(contract, false).map((tab) => tab.label)).toEqual(['Progress Claims', 'Variations', 'Contract Details']);
    expect(contractTabs(contract, true).map((tab) => tab.href)).toEqual([
      `${contract}/progressclaims`,
      `${contract}/variations`,
      `${contract}/contractdetails`,
      `${contract}/settings`
    ]);
  });

  it.each([
    [`${contract}/progressclaims`, 'progressclaims'],
    [`${contract}/progressclaims/claim-7`, 'progressclaims'],
    [`${contract}/variations`, 'variations'],
    [`${contract}/variations/v2/edit`, 'variations'],
    [`${contract}/settings`, 'settings'],
    [`${contract}/contractdetails`, 'contractdetails'],
    [contract, 'contractdetails'],
    // A segment that only starts like a tab is not that tab.
    [`${contract}/settingsx`, 'contractdetails'],
    // A contract whose id reads like a tab is still that contract's details.
    ['/o1/p1/contracts/settings/contractdetails', 'contractdetails']
  ])('%s opens the %s tab', (path, tab) => {
    expect(activeTab(path)).toBe(tab);
  });
});

describe('contract breadcrumbs', () => {
  it('ends with the contract number as the current page', () => {
    expect(contractCrumbs('/o1/p1/contracts/register', contract, 'SC-001')).toEqual([
      { label: 'Contracts', href: '/o1/p1/contracts/register' },
      { label: 'SC-001' }
    ]);
  });

  it('links the contract number when a page adds its own crumbs, the last one current', () => {
    const crumbs = contractCrumbs('/r', contract, 'SC-001', [
      { label: 'Progress Claims', href: `${contract}/progressclaims` },
      { label: 'Progress Claim #3', href: `${contract}/progressclaims/x` }
    ]);
    expect(crumbs.map((crumb) => [crumb.label, crumb.href ?? null])).toEqual([
      ['Contracts', '/r'],
      ['SC-001', contract],
      ['Progress Claims', `${contract}/progressclaims`],
      ['Progress Claim #3', null]
    ]);
  });

  it('takes only well-formed crumbs from page data', () => {
    expect(pageCrumbs(undefined)).toEqual([]);
    expect(pageCrumbs([{ label: 'Variations', href: '/v' }, null, { href: '/x' }, { label: 'Variation #2', href: 5 }])).toEqual([
      { label: 'Variations', href: '/v' },
      { label: 'Variation #2' }
    ]);
  });
});
