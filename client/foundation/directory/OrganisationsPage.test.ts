// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('$app/state', () => ({ page: { url: new URL('https://app.test/o1/p1/directory/organisations') } }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(async () => {}) }));
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));

const { default: OrganisationsPage } = await import('./OrganisationsPage.svelte');

const reply = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

describe('the directory organisations page', () => {
  it('lists the project’s organisations from the project’s own path', async () => {
    apiFetch.mockImplementation(async (path: string) =>
      path.startsWith('/api/project/')
        ? reply(200, { success: true, organisations: [{ id: 'd1', name: 'Volt Electrical', discipline: 'Electrical', createdAt: '2026-03-03' }] })
        : reply(200, { success: true, data: [] })
    );
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions: { directory: ['can_view_directory'] } });
    expect(await screen.findByRole('cell', { name: 'Volt Electrical' })).toBeTruthy();
    expect(screen.getByRole('cell', { name: '3 Mar 2026' })).toBeTruthy();
    expect(apiFetch).toHaveBeenCalledWith('/api/project/o1/p1/directory/organisations', expect.objectContaining({ method: 'GET' }));
  });

  it.each([
    ['the permission set lacks the directory', { documents: ['can_view_documents'] }, 200],
    ['the service refuses', null, 403]
  ])('shows no access when %s', async (_, permissions, status) => {
    apiFetch.mockReset();
    apiFetch.mockImplementation(async () => reply(status, { success: false, message: 'Forbidden' }));
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions });
    expect(await screen.findByRole('heading', { name: 'No access to the directory' })).toBeTruthy();
    expect(screen.queryByRole('table')).toBeNull();
  });
});
