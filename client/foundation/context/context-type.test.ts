import { describe, expect, it } from 'vitest';
import { contextBase, contextType } from './context-type';
import { isHostContext, isPrimaryOrganisation } from './flags';

describe('contextType', () => {
  const both = { organisationId: 'o1', projectId: 'p1' };
  it.each([
    ['/admin', {}, 'admin'],
    ['/admin/users', {}, 'admin'],
    ['/settings/profile', {}, 'settings'],
    ['/profile', {}, 'profile'],
    ['/dashboard', {}, 'root'],
    ['/reports/weekly', {}, 'root'],
    ['/o1/p1/contracts', both, 'project'],
    ['/o1/dashboard', { organisationId: 'o1' }, 'organisation'],
    ['/add-project', {}, 'root'],
    ['/', {}, 'root'],
    ['/administration-x', { organisationId: 'administration-x' }, 'organisation']
  ])('%s → %s', (pathname, ids, expected) => {
    expect(contextType(pathname, ids)).toBe(expected);
  });

  it('builds the base path of the context', () => {
    expect(contextBase(both)).toBe('/o1/p1');
    expect(contextBase({ organisationId: 'o1' })).toBe('/o1');
    expect(contextBase({})).toBe('');
  });
});

describe('isHostContext', () => {
  it.each([
    [{ isHostAccountType: false, isHostOrganisation: true }, false],
    [{ isHostAccountType: true, isHostOrganisation: false }, true],
    [{ isHostOrganisation: false }, false],
    [{ isHostOrganisation: true }, true],
    [{}, true]
  ])('%j → %s', (data, expected) => {
    expect(isHostContext(data)).toBe(expected);
  });
});

describe('isPrimaryOrganisation', () => {
  it.each([
    ['the service says no', { isUsersPrimaryOrganisation: false, inContext: true, userOrganisationId: 'o1', routeOrganisationId: 'o1' }, false],
    ['the service says yes', { isUsersPrimaryOrganisation: true, inContext: true, userOrganisationId: 'o2', routeOrganisationId: 'o1' }, true],
    ['own organisation in view', { inContext: true, userOrganisationId: 'o1', routeOrganisationId: 'o1' }, true],
    ['another organisation in view', { inContext: true, userOrganisationId: 'o2', routeOrganisationId: 'o1' }, false],
    ['a user without an organisation', { inContext: true, userOrganisationId: null, routeOrganisationId: 'o1' }, false],
    ['outside a context', { inContext: false, userOrganisationId: 'o2', routeOrganisationId: undefined }, true],
    ['no user', { inContext: true, routeOrganisationId: 'o1' }, true]
  ])('%s', (_, data, expected) => {
    expect(isPrimaryOrganisation(data)).toBe(expected);
  });
});
