// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { avatarFileName, createOrganisationHref, enterAdvances, freshImageUrl, pendingApplications, startingStep } from './onboarding';

describe('the first-run wizard rules', () => {
  it.each([
    ['', 0],
    ['step=details', 1],
    ['step=organisation', 2],
    ['step=unknown', 0]
  ])('starts at %j → %i', (query, index) => {
    expect(startingStep(new URLSearchParams(query))).toBe(index);
  });

  it.each([
    ['image/png', 'avatar.png'],
    ['image/webp', 'avatar.webp'],
    ['image/jpeg', 'avatar.jpg'],
    ['image/gif', 'avatar.jpg'],
    ['', 'avatar.jpg']
  ])('names a %j photo %s', (type, name) => {
    expect(avatarFileName(type)).toBe(name);
  });

  it('keeps pending applications, links the organisation wizard back here, and reloads photos', () => {
    const applications = [
      { id: '1', organisationName: 'A', status: 'pending' },
      { id: '2', organisationName: 'B', status: 'rejected' }
    ];
    expect(pendingApplications(applications).map((application) => application.id)).toEqual(['1']);
    expect(createOrganisationHref()).toBe('/add-org?returnTo=%2Fonboarding%3Fstep%3Dorganisation&inline=true');
    expect(createOrganisationHref('host')).toBe('/add-org?returnTo=%2Fonboarding%3Fstep%3Dorganisation&inline=true&plan=host');
    expect(freshImageUrl('/api/users/u1/avatar', 5)).toBe('/api/users/u1/avatar?t=5');
  });

  it('lets Enter advance from fields but not from buttons or dialogs', () => {
    document.body.innerHTML = '<input id="f"><button id="b">x</button><div role="dialog"><input id="d"></div>';
    const key = (id: string) => ({ key: 'Enter', target: document.getElementById(id), defaultPrevented: false, isComposing: false });
    expect([enterAdvances(key('f')), enterAdvances(key('b')), enterAdvances(key('d'))]).toEqual([true, false, false]);
  });
});
