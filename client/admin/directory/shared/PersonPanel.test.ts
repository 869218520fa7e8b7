// @vitest-environment jsdom
import { render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

const address = vi.hoisted(() => ({ url: new URL('https://app.test/o1/p1/directory/people') }));
const goto = vi.hoisted(() => vi.fn(async () => {}));
vi.mock('$app/state', () => ({
  page: {
    get url() {
      return address.url;
    }
  }
}));
vi.mock('$app/navigation', () => ({ goto }));

const { default: PersonPanel } = await import('./PersonPanel.svelte');
const { viewUser } = await import('./people');

const people = [
  {
    id: 'u1',
    organisationUserId: 'm1',
    firstName: 'Ada',
    lastName: 'Lovelace',
    email: 'ada@example.com',
    jobTitle: 'Engineer',
    organisation: { name: 'Volt Electrical', discipline: 'bca_consultant' },
    organisationUserStatus: 'unaffiliated',
    dateCreated: '2026-03-03'
  }
];

afterEach(() => {
  goto.mockClear();
  document.body.innerHTML = '';
});

describe('the person panel', () => {
  it('opens for the view-user event with the person’s details', async () => {
    address.url = new URL('https://app.test/o1/p1/directory/people');
    render(PersonPanel, { people, inductionStatuses: { m1: { status: 'pre_approved' } } });
    expect(screen.queryByRole('dialog')).toBeNull();
    viewUser('u1');
    const panel = within(await screen.findByRole('dialog', { name: 'Ada Lovelace' }));
    expect(panel.getByRole('link', { name: 'ada@example.com' }).getAttribute('href')).toBe('mailto:ada@example.com');
    for (const text of ['Engineer', 'Volt Electrical', 'Unaffiliated', 'BCA Consultant', 'No template', '3 Mar 2026', 'Pre-Approved']) {
      expect(panel.getByText(text)).toBeTruthy();
    }
    expect(goto).not.toHaveBeenCalled();
  });

  it('opens for ?userId= and takes the parameter out of the address', async () => {
    address.url = new URL('https://app.test/o1/p1/directory/people?userId=u1&search=ada');
    render(PersonPanel, { people });
    expect(await screen.findByRole('dialog', { name: 'Ada Lovelace' })).toBeTruthy();
    await waitFor(() => expect(goto).toHaveBeenCalledWith('/o1/p1/directory/people?search=ada', expect.objectContaining({ replaceState: true })));
  });

  it('says so when the person is not in the directory', async () => {
    address.url = new URL('https://app.test/o1/p1/directory/people?userId=nobody');
    render(PersonPanel, { people });
    const panel = within(await screen.findByRole('dialog', { name: 'Person' }));
    expect(panel.getByText('This person is not in this directory.')).toBeTruthy();
  });
});
