import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadOrganisationLayout, loadProjectLayout, loadToolsLayout } from './layout-loads';

let logged: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  logged = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => logged.mockRestore());

const replying = (body: unknown, status = 200) => vi.fn(async (_path: string, _init?: RequestInit) => Response.json(body, { status }));

const organisationReply = {
  success: true,
  user: { id: 'u1', email: 'a@b.c' },
  organisation: { id: 'o1', name: 'Acme', logo: null, accountType: 'host' },
  projects: [{ projectId: 'p1', organisationId: 'o1', name: 'Tower', logo: null, isArchived: false }],
  organisationAccess: { templateId: 't1', templateName: 'Administrator', isAdministrator: true },
  isUsersPrimaryOrganisation: true,
  isHostAccountType: true,
  isHostOrganisation: true,
  orgPermissions: { settings: ['can_view_settings'] },
  pendingApplicationsCount: 2,
  organisationPermissionTemplates: [{ id: 't1', name: 'Administrator', scope: 'organisation' }],
  unrelated: 'not merged'
};

describe('loadOrganisationLayout', () => {
  it('asks for the organisation and merges only its own fields', async () => {
    const fetcher = replying(organisationReply);
    const data = await loadOrganisationLayout('o1', { header: { organisations: [] } }, fetcher);
    expect(fetcher.mock.calls[0][0]).toBe('/api/organisation/o1/layout');
    const { success: _s, unrelated: _u, ...expected } = organisationReply;
    expect(data).toEqual({ header: { organisations: [] }, ...expected });
  });

  it('is skipped when the data already has the organisation and its projects', async () => {
    const fetcher = vi.fn();
    const given = { organisation: { id: 'o1', name: 'Acme' }, projects: [] };
    await expect(loadOrganisationLayout('o1', given, fetcher)).resolves.toBe(given);
    expect(fetcher).not.toHaveBeenCalled();
  });

  it('never keeps another organisation in the data, even when the new one fails', async () => {
    const given = { user: { id: 'u1' }, organisation: { id: 'o2', name: 'Other' }, projects: [{ projectId: 'x' }], orgPermissions: {} };
    const data = await loadOrganisationLayout('o1', given, vi.fn(async () => new Response('', { status: 500 })));
    expect(data).toEqual({ user: { id: 'u1' } });
  });

  it('keeps earlier values for fields the reply lacks and defaults the non-critical ones', async () => {
    const fetcher = replying({ success: true, organisation: { id: 'o1', name: 'Acme' }, projects: [] });
    const data = await loadOrganisationLayout('o1', { user: { id: 'kept' } }, fetcher);
    expect(data).toEqual({
      user: { id: 'kept' },
      organisation: { id: 'o1', name: 'Acme' },
      projects: [],
      pendingApplicationsCount: 0,
      organisationPermissionTemplates: []
    });
  });

  it.each([403, 404])('marks the organisation as denied on %i', async (status) => {
    const data = await loadOrganisationLayout('o1', { id: 'u1' }, replying({ success: false, error: 'no' }, status));
    expect(data).toEqual({ id: 'u1', organisationDenied: true });
    expect(logged).not.toHaveBeenCalled();
  });

  it.each([
    ['a server error', () => Promise.resolve(new Response('', { status: 500 }))],
    ['success false', () => Promise.resolve(Response.json({ success: false }))],
    ['a thrown request', () => Promise.reject(new Error('offline'))]
  ])('leaves the data as it was on %s', async (_, reply) => {
    const given = { id: 'u1' };
    await expect(loadOrganisationLayout('o1', given, vi.fn(reply))).resolves.toEqual(given);
    expect(logged).toHaveBeenCalled();
  });
});

describe('loadProjectLayout', () => {
  const projectReply = {
    success: true,
    project: { id: 'p1', organisationId: 'o1', name: 'Tower', archivedAt: null },
    projectAccess: { templateId: 't2', templateName: 'Member', isAdministrator: false },
    isHostOrganisation: false,
    projectPermissions: { documents: ['can_view_documents'] },
    organisation: { id: 'evil' }
  };

  it('asks for the project within its organisation and merges only the project fields', async () => {
    const fetcher = replying(projectReply);
    const data = await loadProjectLayout('o1', 'p1', { organisation: { id: 'o1' }, isHostOrganisation: true }, fetcher);
    expect(fetcher.mock.calls[0][0]).toBe('/api/project/o1/p1/layout');
    expect(data).toEqual({
      organisation: { id: 'o1' },
      project: projectReply.project,
      projectAccess: projectReply.projectAccess,
      isHostOrganisation: false,
      projectPermissions: projectReply.projectPermissions
    });
  });

  it('is skipped when the data already has the project and its permissions', async () => {
    const fetcher = vi.fn();
    const given = { project: { id: 'p1' }, projectPermissions: {} };
    await expect(loadProjectLayout('o1', 'p1', given, fetcher)).resolves.toBe(given);
    expect(fetcher).not.toHaveBeenCalled();
  });

  it('drops another project before loading and marks a refusal', async () => {
    const given = { project: { id: 'p9' }, projectPermissions: {}, organisation: { id: 'o1' } };
    const data = await loadProjectLayout('o1', 'p1', given, replying({ success: false }, 403));
    expect(data).toEqual({ organisation: { id: 'o1' }, projectDenied: true });
  });
});

describe('loadToolsLayout', () => {
  it('adds the contract types and keeps the organisation details the tools reply lacks', async () => {
    const fetcher = replying({
      success: true,
      organisation: { id: 'o1', name: 'Acme Pty', accountType: 'host' },
      contractTypes: [{ id: 'c1', name: 'Head Contract' }],
      toolDefaultsCreated: true
    });
    const given = { organisation: { id: 'o1', name: 'Acme', logo: 'organisations/o1/logo.png' }, projects: [] };
    const data = await loadToolsLayout('o1', given, fetcher);
    expect(fetcher.mock.calls[0][0]).toBe('/api/organisation/o1/tools');
    expect(data).toEqual({
      organisation: { id: 'o1', name: 'Acme Pty', logo: 'organisations/o1/logo.png', accountType: 'host' },
      projects: [],
      contractTypes: [{ id: 'c1', name: 'Head Contract' }],
      toolDefaultsCreated: true
    });
  });

  it('is skipped when the organisation and its contract types are there', async () => {
    const fetcher = vi.fn();
    const given = { organisation: { id: 'o1', name: 'Acme' }, contractTypes: [] };
    await expect(loadToolsLayout('o1', given, fetcher)).resolves.toBe(given);
    expect(fetcher).not.toHaveBeenCalled();
  });
});
