// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$app/navigation', () => ({ goto: vi.fn(), invalidate: vi.fn() }));
vi.mock('./api', () => ({
  fetchAddProjectData: vi.fn(),
  createProject: vi.fn(),
  saveProjectInfo: vi.fn(),
  activateProjectTemplates: vi.fn(),
  succeeded: (reply: { ok: boolean; body: { success?: unknown } | null }) => reply.ok && reply.body?.success === true
}));

import { goto, invalidate } from '$app/navigation';
import * as api from './api';
import AddProjectWizard from './AddProjectWizard.svelte';

const ok = <T>(body: T) => ({ ok: true, status: 200, body: { success: true, ...body } });

describe('AddProjectWizard', () => {
  beforeEach(() => vi.clearAllMocks());

  it('says why the user cannot create a project', async () => {
    vi.mocked(api.fetchAddProjectData).mockResolvedValue({
      ok: false,
      status: 403,
      body: { success: false, error: 'Only host organisations can create projects' }
    });
    render(AddProjectWizard);
    expect((await screen.findByRole('alert')).textContent).toContain('Only host organisations can create projects');
    expect(screen.queryByLabelText('Project Name')).toBeNull();
  });

  it('creates the project, refuses an end before the start on the end field, and opens the new project', async () => {
    vi.mocked(api.fetchAddProjectData).mockResolvedValue(ok({ organisationId: 'org-1' }));
    vi.mocked(api.createProject).mockResolvedValue(ok({ projectId: 'p-1', organisationId: 'org-1' }));
    vi.mocked(api.saveProjectInfo).mockResolvedValue(ok({}));
    render(AddProjectWizard);
    const name = await screen.findByLabelText('Project Name');

    await fireEvent.input(name, { target: { value: 'A  ' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(await screen.findByText('Project name must be at least 2 characters.')).toBeTruthy();
    expect(api.createProject).not.toHaveBeenCalled();

    await fireEvent.input(name, { target: { value: ' Tower ' } });
    await fireEvent.input(screen.getByLabelText('Anticipated Project Value'), { target: { value: '1,000' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText('Add Project | Step 2 of 4');
    expect(api.createProject).toHaveBeenCalledWith({ name: 'Tower', organisationId: 'org-1', projectValue: '1000', projectCurrency: 'AUD' });
    expect(invalidate).toHaveBeenCalledWith('app:layout');

    await fireEvent.input(screen.getByLabelText('Start Date'), { target: { value: '2026-05-10' } });
    await fireEvent.input(screen.getByLabelText('End Date'), { target: { value: '2026-05-01' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    const end = screen.getByLabelText('End Date');
    expect(end.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByText('End date cannot be before start date')).toBeTruthy();
    expect(api.saveProjectInfo).not.toHaveBeenCalled();

    await fireEvent.input(end, { target: { value: '2026-06-01' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByRole('heading', { name: 'Tool Setup' });
    expect(api.saveProjectInfo).toHaveBeenCalledWith('p-1', {
      projectCode: null,
      description: null,
      projectStartDate: '2026-05-10',
      projectEndDate: '2026-06-01'
    });

    await fireEvent.click(screen.getByRole('radio', { name: /Skip for Now/ }));
    await fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await fireEvent.click(await screen.findByRole('button', { name: 'Go to Project' }));
    await waitFor(() => expect(goto).toHaveBeenCalledWith('/org-1/p-1'));
    expect(api.activateProjectTemplates).not.toHaveBeenCalled();
  });
});
