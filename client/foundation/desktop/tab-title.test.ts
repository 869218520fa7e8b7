import { describe, expect, it } from 'vitest';
import { deriveTabTitle, ROUTE_LABELS, tabTitleFor } from './tab-title';

describe('deriveTabTitle', () => {
  it.each([
    ['/dashboard', 'Dashboard'],
    ['/auth', 'Sign In'],
    ['/auth/verify-email', 'Sign In'],
    ['/onboarding-flow/verify-email', 'Verify Email'],
    ['/42/7/quality', 'Quality & Safety'],
    // The last part that the table knows wins over later parts it does not know.
    ['/42/7/contracts/register', 'Contracts'],
    ['/42/7/contracts/2f1c6a0e-8d4b-4c57-9a1e-5b0c3d2e7f10', 'Contracts'],
    // Otherwise the last short part, words capitalised.
    ['/2f1c6a0e-8d4b-4c57-9a1e-5b0c3d2e7f10/new-item', 'New Item'],
    ['/org/site-messages', 'Site Messages'],
    ['/abcdefghijklmn', 'Abcdefghijklmn'],
    ['/abcdefghijklmnopqrstuvwxyz-long-part/2f1c6a0e-8d4b-4c57-9a1e-5b0c3d2e7f10', 'New Tab'],
    ['/abcdefghijklmno', 'New Tab'],
    ['/', 'New Tab'],
    ['', 'New Tab'],
    // The query and fragment are not part of any segment.
    ['/42/7/contracts?tab=claims&page=2', 'Contracts'],
    ['/x/site-diary?date=2024-01-01', 'Site Diary'],
    ['/settings#notifications', 'Settings'],
    ['/people/J%C3%BCrgen', 'Jürgen'],
    // Segments that name Object's own members are words like any other.
    ['/constructor', 'Constructor'],
    ['/__proto__/toString', 'ToString']
  ])('%s is called %s', (route, title) => {
    expect(deriveTabTitle(route)).toBe(title);
  });

  it('knows every segment of the label table', () => {
    for (const [segment, label] of Object.entries(ROUTE_LABELS)) {
      expect(deriveTabTitle(`/a/${segment}/abcdefghijklmnopqrstuvwxyz`)).toBe(label);
    }
    expect(Object.keys(ROUTE_LABELS)).toHaveLength(18);
  });
});

describe('tabTitleFor', () => {
  it.each([
    ['Contract CT-004', 'Contract CT-004'],
    ['  Budget history  ', 'Budget history'],
    ['Ostrel', 'Contracts'],
    ['', 'Contracts'],
    [undefined, 'Contracts']
  ])('page title %j gives %s', (pageTitle, title) => {
    expect(tabTitleFor('/1/2/contracts', pageTitle)).toBe(title);
  });
});
