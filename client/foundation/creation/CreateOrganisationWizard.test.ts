// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const address = vi.hoisted(() => ({ url: new URL('https://app.test/add-org') }));
vi.mock('$app/state', () => ({
  page: {
    get url() {
      return address.url;
    },
    data: {}
  }
}));
vi.mock('$app/navigation', () => ({ goto: vi.fn(), invalidate: vi.fn() }));
vi.mock('./api', () => ({
  searchExistingOrganisations: vi.fn(),
  createOrganisation: vi.fn(),
  saveOrganisationDetails: vi.fn(),
  saveOfficeAddress: vi.fn(),
  createToolDefaults: vi.fn(),
  uploadOrganisationLogo: vi.fn(),
  removeOrganisationLogo: vi.fn(),
  succeeded: (reply: { ok: boolean; body: { success?: unknown } | null }) => reply.ok && reply.body?.success === true
}));

import { goto } from '$app/navigation';
import * as api from './api';
import CreateOrganisationWizard from './CreateOrganisationWizard.svelte';
import { IDENTICAL_DETAILS } from './organisation-form';

const noMatches = { ok: true, status: 200, body: { success: true, organisations: [] } };

async function submitName(name: string, businessNumber = '') {
  await fireEvent.input(screen.getByLabelText('Organisation Name'), { target: { value: name } });
  await fireEvent.input(screen.getByLabelText('Business Number (optional)'), { target: { value: businessNumber } });
  await fireEvent.click(screen.getByRole('button', { name: 'Next' }));
}

describe('CreateOrganisationWizard', () => {
  beforeEach(() => {
    vi.clearAllMocks();
    address.url = new URL('https://app.test/add-org');
  });

  it('refuses a one-letter name before searching', async () => {
    render(CreateOrganisationWizard);
    await submitName('A ');
    expect(screen.getByText('Organisation name must be at least 2 characters.')).toBeTruthy();
    expect(api.searchExistingOrganisations).not.toHaveBeenCalled();
  });

  it('shows the identical-details message when the service refuses a guest organisation with 409', async () => {
    vi.mocked(api.searchExistingOrganisations).mockResolvedValue(noMatches);
    vi.mocked(api.createOrganisation).mockResolvedValue({ ok: false, message: IDENTICAL_DETAILS, status: 409 });
    render(CreateOrganisationWizard);
    expect(screen.getByText('Create Organisation | Step 1 of 5')).toBeTruthy();
    await submitName('Acme', '12 345-6.7');
    expect(api.searchExistingOrganisations).toHaveBeenCalledWith('Acme', '12 345-6.7');
    await fireEvent.click(await screen.findByRole('checkbox'));
    await fireEvent.click(screen.getByRole('button', { name: 'Create Organisation' }));
    expect((await screen.findByRole('alert')).textContent).toContain(IDENTICAL_DETAILS);
    expect(vi.mocked(api.createOrganisation).mock.calls[0][0]).toMatchObject({ name: 'Acme', businessNumber: '1234567', accountType: 'guest' });
  });

  it('lists existing organisations, marks joined ones, and goes on to confirm anyway', async () => {
    vi.mocked(api.searchExistingOrganisations).mockResolvedValue({
      ok: true,
      status: 200,
      body: { success: true, organisations: [{ id: 'o1', name: 'Acme', userIsMember: true }, { id: 'o2', name: 'Acme Pty', userIsMember: false }] }
    });
    render(CreateOrganisationWizard);
    await submitName('Acme');
    expect(((await screen.findByRole('button', { name: 'Joined' })) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Join Instead' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Create New Organisation' }));
    expect(screen.getByRole('heading', { name: 'Confirm New Organisation' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect((screen.getByLabelText('Organisation Name') as HTMLInputElement).value).toBe('Acme');
  });

  it('creates a host organisation on leaving Details, with its details, then offers Tools and returns where it was asked', async () => {
    address.url = new URL('https://app.test/add-org?plan=host&inline=true&returnTo=/onboarding?step=organisation');
    vi.mocked(api.searchExistingOrganisations).mockResolvedValue(noMatches);
    vi.mocked(api.createOrganisation).mockResolvedValue({ ok: true, id: 'org-1', status: 200 });
    vi.mocked(api.createToolDefaults).mockResolvedValue({ ok: true, status: 200, body: { success: true } });
    render(CreateOrganisationWizard);
    expect(screen.getByRole('link', { name: 'Ostrel' }).getAttribute('href')).toBe('/');
    expect((screen.getByRole('radio', { name: /Host/ }) as HTMLInputElement).checked).toBe(true);

    await submitName('Acme Host');
    await fireEvent.click(await screen.findByRole('checkbox'));
    await fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    expect(api.createOrganisation).not.toHaveBeenCalled();
    expect(screen.getByText('Create Organisation | Step 2 of 5')).toBeTruthy();

    await fireEvent.input(screen.getByLabelText('Mail Reference Prefix'), { target: { value: 'ac-me' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText('Create Organisation | Step 4 of 5');
    expect(vi.mocked(api.createOrganisation).mock.calls[0][0]).toMatchObject({ name: 'Acme Host', accountType: 'host', mailPrefix: 'ACME' });

    const next = screen.getByRole('button', { name: 'Next' }) as HTMLButtonElement;
    expect(next.disabled).toBe(true);
    await fireEvent.click(screen.getByRole('radio', { name: /Create Default Settings/ }));
    expect(next.disabled).toBe(false);
    await fireEvent.click(next);
    await screen.findByText('Organisation Created!');
    expect(api.createToolDefaults).toHaveBeenCalledWith('org-1');
    expect(screen.getByText('Your Host organisation is ready. Start creating projects and inviting team members.')).toBeTruthy();

    await fireEvent.click(screen.getByRole('button', { name: 'Finish' }));
    await waitFor(() => expect(goto).toHaveBeenCalledWith('/onboarding?step=organisation'));
  });
});
