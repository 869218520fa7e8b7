import { describe, expect, it, vi } from 'vitest';

const loadPageData = vi.hoisted(() => vi.fn(async (_path: string) => ({ users: [] })));
vi.mock('$foundation/api/page-data', () => ({ loadPageData }));

const { activeOrganisationName, additionOutcome, createdOf, membershipNames } = await import('./members');
const { loadOrganisationCandidates, loadOrganisationDirectory } = await import('./load');

describe('users who may join the organisation', () => {
  it('reads the active organisation from whichever field the service filled', () => {
    expect(activeOrganisationName({ id: 'u', activeOrganisation: { name: 'Volt' } })).toBe('Volt');
    expect(activeOrganisationName({ id: 'u', activeOrganisationName: 'Apex' })).toBe('Apex');
    expect(activeOrganisationName({ id: 'u', organisation: { name: 'Coastline' } })).toBe('Coastline');
    expect(activeOrganisationName({ id: 'u' })).toBe('');
  });

  it('lists each membership once by name', () => {
    expect(
      membershipNames({
        id: 'u',
        memberships: [{ organisationName: 'Volt' }, { name: 'Apex' }, { organisationName: 'Volt' }, { organisationName: ' ' }]
      })
    ).toEqual(['Volt', 'Apex']);
    expect(membershipNames({ id: 'u', organisationMemberships: [{ organisationName: 'Volt' }] })).toEqual(['Volt']);
    expect(membershipNames({ id: 'u' })).toEqual([]);
  });

  it('takes the creation date from either field', () => {
    expect(createdOf({ id: 'u', dateCreated: '2026-01-02' })).toBe('2026-01-02');
    expect(createdOf({ id: 'u', createdAt: '2026-01-03' })).toBe('2026-01-03');
    expect(createdOf({ id: 'u' })).toBeNull();
  });
});

describe('the answer to adding users', () => {
  const ok = (body: object) => ({ ok: true, body });

  it.each([
    [ok({ type: 'success', message: 'Done' }), 1, { kind: 'success', text: 'User added to organisation successfully' }],
    [ok({ type: 'success' }), 3, { kind: 'success', text: 'Users added to organisation successfully' }],
    [ok({ type: 'info', message: 'Already a member' }), 1, { kind: 'info', text: 'Already a member' }],
    [{ ok: false, body: { type: 'error', message: 'Not allowed' } }, 1, { kind: 'error', text: 'Not allowed' }],
    [{ ok: false, body: null }, 1, { kind: 'error', text: 'Failed to add user to organisation' }],
    [null, 2, { kind: 'error', text: 'Failed to add users to organisation' }],
    // A refusal is a refusal whatever type the body claims.
    [{ ok: false, body: { type: 'success' } }, 1, { kind: 'error', text: 'Failed to add user to organisation' }]
  ])('reads %j for %i user(s)', (reply, count, outcome) => {
    expect(additionOutcome(reply, count)).toEqual(outcome);
  });
});

describe('the organisation pages’ data', () => {
  it('is reloaded through the users dependency', async () => {
    const depends = vi.fn();
    await loadOrganisationDirectory('o1', depends);
    await loadOrganisationCandidates('o1', depends);
    expect(depends.mock.calls).toEqual([['app:users'], ['app:users']]);
    expect(loadPageData.mock.calls.map(([path]) => path)).toEqual(['/api/organisation/o1/directory', '/api/organisation/o1/directory/add']);
  });
});
