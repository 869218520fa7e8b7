// @vitest-environment jsdom
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { DashboardOrganisation } from './api';
import DashboardPage from './DashboardPage.svelte';

const save = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('./api', async (original) => ({ ...(await original<typeof import('./api')>()), savePreferences: save }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showError
}));

function projects(organisationId: string, count: number) {
  return Array.from({ length: count }, (_, index) => ({
    projectId: `${organisationId}-p${index + 1}`,
    organisationId,
    name: `${organisationId} project ${index + 1}`
  }));
}

const hosted: DashboardOrganisation = {
  id: 'org-host',
  name: 'Harbour Builders',
  accountType: 'host',
  projects: [
    { projectId: 'p1', organisationId: 'org-host', name: 'Quay Tower', description: 'Twelve storeys' },
    { projectId: 'p2', organisationId: 'org-host', name: 'Old Depot', isArchived: true }
  ]
};
const guest: DashboardOrganisation = { id: 'org-guest', name: 'Guest Trades', accountType: 'guest', projects: [] };

const fullUser = { id: 'u1', email: 'n@example.com', firstName: 'Nadia', lastName: 'Okafor', phoneNumber: '0400', dateOfBirth: '1990-01-01' };
const active = { id: 'org-host', accountType: 'host', canCreateProjects: true };

function renderPage(overrides: Record<string, unknown> = {}) {
  return render(DashboardPage, {
    data: {
      user: fullUser,
      organisations: [hosted, guest],
      userPreferences: { dashboardViewMode: 'list', dismissedProfileCard: false },
      header: { userActiveOrganisation: active },
      ...overrides
    }
  });
}

beforeEach(() => {
  save.mockReset();
  showError.mockReset();
  window.scrollTo = vi.fn();
});

describe('DashboardPage', () => {
  it('lists organisations and projects with their links, the archive mark and the empty text', () => {
    renderPage();
    expect(screen.getByRole('heading', { name: 'My Dashboard' })).toBeTruthy();
    expect(screen.getByTestId('display-name').textContent).toBe('Nadia Okafor');
    expect(screen.getByRole('link', { name: 'Harbour Builders' }).getAttribute('href')).toBe('/org-host/dashboard');
    expect(screen.getByRole('link', { name: 'Quay Tower' }).getAttribute('href')).toBe('/org-host/p1/dashboard');
    const depot = screen.getByRole('link', { name: 'Old Depot' }).closest('li')!;
    expect(within(depot as HTMLElement).getByText('Archived')).toBeTruthy();
    const guestSection = screen.getByRole('region', { name: 'Guest Trades' });
    expect(within(guestSection).getByText('No hosted projects')).toBeTruthy();
  });

  it('offers "Create Project" only in the active host organisation that allows it', () => {
    renderPage();
    const create = screen.getAllByRole('link', { name: 'Create Project' });
    expect(create).toHaveLength(1);
    expect(create[0].getAttribute('href')).toBe('/add-project');
    expect(within(screen.getByRole('region', { name: 'Harbour Builders' })).getByRole('link', { name: 'Create Project' })).toBeTruthy();
  });

  it('hides "Create Project" when the active organisation may not create projects', () => {
    renderPage({ header: { userActiveOrganisation: { ...active, canCreateProjects: false } } });
    expect(screen.queryByRole('link', { name: 'Create Project' })).toBeNull();
  });

  it('shows the start text without organisations', () => {
    renderPage({ organisations: [] });
    expect(screen.getByText('Select an organisation or project to get started')).toBeTruthy();
  });

  it('falls back to the layout header when the dashboard data did not load', () => {
    renderPage({
      organisations: undefined,
      header: {
        organisations: [{ id: 'o9', name: 'From header' }],
        projects: [{ organisationId: 'o9', organisationName: 'From header', projectId: 'x1', name: 'Header project' }]
      }
    });
    expect(screen.getByRole('link', { name: 'Header project' }).getAttribute('href')).toBe('/o9/x1/dashboard');
  });

  it('switches view only after the service keeps it', async () => {
    save.mockResolvedValueOnce(null);
    renderPage();
    await fireEvent.click(screen.getByRole('button', { name: 'Tile' }));
    await vi.waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to change view mode. Please try again.'));
    expect(screen.getByRole('button', { name: 'List' }).getAttribute('aria-pressed')).toBe('true');

    save.mockResolvedValueOnce({ dashboardViewMode: 'tile' });
    await fireEvent.click(screen.getByRole('button', { name: 'Tile' }));
    await vi.waitFor(() => expect(screen.getByRole('button', { name: 'Tile' }).getAttribute('aria-pressed')).toBe('true'));
    expect(save).toHaveBeenLastCalledWith({ dashboardViewMode: 'tile' });
    expect(screen.getByText('Twelve storeys')).toBeTruthy();
  });

  it('pages the detailed view ten projects at a time and scrolls to the top on a page change', async () => {
    const many: DashboardOrganisation[] = [
      { id: 'a', name: 'Alpha', projects: projects('a', 12) },
      { id: 'b', name: 'Beta', projects: projects('b', 11) }
    ];
    renderPage({ organisations: many, userPreferences: { dashboardViewMode: 'detailed' } });
    expect(screen.getAllByRole('link', { name: /project \d+$/ })).toHaveLength(10);
    expect(screen.queryByRole('region', { name: 'Beta' })).toBeNull();

    await fireEvent.click(screen.getByRole('button', { name: 'Page 3' }));
    expect(screen.getAllByRole('link', { name: /project \d+$/ }).map((link) => link.textContent)).toEqual([
      'b project 9',
      'b project 10',
      'b project 11'
    ]);
    expect(screen.queryByRole('region', { name: 'Alpha' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Next' }).hasAttribute('disabled')).toBe(true);
    expect(window.scrollTo).toHaveBeenCalled();

    await fireEvent.click(screen.getByRole('button', { name: 'Previous' }));
    expect(screen.getByRole('button', { name: 'Page 2' }).getAttribute('aria-current')).toBe('page');
  });

  it('shows the profile card while the profile is incomplete and keeps it when dismissing fails', async () => {
    renderPage({ user: { ...fullUser, phoneNumber: ' ', dateOfBirth: null } });
    expect(screen.getByText('Missing fields: Phone number, Date of birth')).toBeTruthy();
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('50');

    save.mockResolvedValueOnce(null);
    await fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    await vi.waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to dismiss card. Please try again.'));
    expect(screen.getByText(/Missing fields:/)).toBeTruthy();

    save.mockResolvedValueOnce({ dismissedProfileCard: true });
    await fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    await vi.waitFor(() => expect(screen.queryByText(/Missing fields:/)).toBeNull());
    expect(save).toHaveBeenLastCalledWith({ dismissedProfileCard: true });
  });

  it('leaves the card away for a complete or dismissed profile', () => {
    renderPage({ user: { ...fullUser, lastName: '' }, userPreferences: { dismissedProfileCard: true } });
    expect(screen.queryByText(/Missing fields:/)).toBeNull();
  });
});
