// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({
  createOrganisationWithDirector: vi.fn(),
  createAndAddUser: vi.fn(),
  searchOrganisations: vi.fn(),
  lookupUser: vi.fn()
}));
vi.mock('$admin/directory/shared/api', () => api);

const { default: OrganisationWizard } = await import('./OrganisationWizard.svelte');

Element.prototype.scrollIntoView ??= () => {};
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const TEMPLATES = [
  { id: 't-admin', name: 'Administrator' },
  { id: 't-member', name: 'Member' }
];

const reply = (body: unknown, ok = true) => ({ ok, status: ok ? 200 : 400, body });

function open() {
  const onDone = vi.fn();
  render(OrganisationWizard, { open: true, organisationId: 'o1', projectId: 'p1', templates: TEMPLATES, onDone });
  return { onDone, dialog: screen.getByRole('dialog', { name: 'Create Organisation' }) };
}

const type = (label: string, value: string) => fireEvent.input(screen.getByLabelText(label), { target: { value } });

async function fillFirstStep() {
  await type('Organisation Name', 'Volt Electrical');
  await type('Business Number', '41 602 118 953');
  await type('Director Email', 'dana@volt.example');
  await type('Director First Name', 'Dana');
  await fireEvent.change(screen.getByLabelText('Permission Template'), { target: { value: 't-admin' } });
}

beforeEach(() => {
  api.searchOrganisations.mockResolvedValue(reply({ success: true, organisations: [] }));
  api.lookupUser.mockResolvedValue(reply({ success: true, exists: false, alreadyInProject: false }));
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

describe('the organisation wizard', () => {
  it('will not leave the first step without its required fields', async () => {
    open();
    await fireEvent.click(screen.getByRole('button', { name: 'Create & Continue' }));
    expect(screen.getByText('Organisation name is required')).toBeTruthy();
    expect(screen.getByText('Email is required')).toBeTruthy();
    expect(screen.getByText('First name is required')).toBeTruthy();
    expect(screen.getByText('Permission template is required')).toBeTruthy();
    await type('Business Number', '12');
    await fireEvent.click(screen.getByRole('button', { name: 'Create & Continue' }));
    expect(screen.getByText('Business number must be at least 3 characters')).toBeTruthy();
    expect(api.createOrganisationWithDirector).not.toHaveBeenCalled();
  });

  it('creates the organisation with its director after the review and reports the name on closing', async () => {
    api.createOrganisationWithDirector.mockResolvedValue(reply({ success: true, organisationId: 'o-new', message: 'Created' }));
    const { onDone } = open();
    await fillFirstStep();
    await fireEvent.click(screen.getByRole('button', { name: 'Discipline Select discipline...' }));
    await fireEvent.click(await screen.findByRole('option', { name: /Electrician/ }));
    await fireEvent.click(screen.getByRole('button', { name: 'Create & Continue' }));
    expect(screen.getByText('Added Accounts (0)')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Skip' }));

    expect(screen.getByText('Review the details below and confirm to create the organisation and accounts.')).toBeTruthy();
    expect(screen.getByText('ABN: 41 602 118 953')).toBeTruthy();
    expect(screen.getByText('Electrician')).toBeTruthy();
    expect(api.createOrganisationWithDirector).not.toHaveBeenCalled();
    await fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));

    expect(await screen.findByText('The organisation and accounts have been created successfully.')).toBeTruthy();
    expect(api.createOrganisationWithDirector).toHaveBeenCalledWith(
      expect.objectContaining({
        organisationName: 'Volt Electrical',
        businessNumber: '41 602 118 953',
        directorEmail: 'dana@volt.example',
        directorFirstName: 'Dana',
        discipline: 'electrician',
        projectId: 'p1',
        projectPermissionTemplateId: 't-admin'
      })
    );
    // The last step has one way out.
    expect(screen.getAllByRole('button', { name: 'Close' })).toHaveLength(1);
    await fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onDone).toHaveBeenCalledWith('Volt Electrical');
  });

  it('stays on the review with the service’s words when the creation fails', async () => {
    api.createOrganisationWithDirector.mockResolvedValue(reply({ success: false, message: 'An organisation with these details exists' }, false));
    const { onDone } = open();
    await fillFirstStep();
    await fireEvent.click(screen.getByRole('button', { name: 'Create & Continue' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Skip' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByText('An organisation with these details exists')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Confirm' })).toBeTruthy();
    expect(onDone).not.toHaveBeenCalled();
  });

  it('adds the collected accounts to the new organisation and says when some failed', async () => {
    api.createOrganisationWithDirector.mockResolvedValue(reply({ success: true, organisationId: 'o-new' }));
    api.createAndAddUser
      .mockResolvedValueOnce(reply({ success: true, message: 'Added' }))
      .mockResolvedValueOnce(reply({ success: false, message: 'That address cannot be invited' }, false));
    open();
    await fillFirstStep();
    await fireEvent.click(screen.getByRole('button', { name: 'Create & Continue' }));

    for (const [email, first] of [
      ['sam@volt.example', 'Sam'],
      ['kim@volt.example', 'Kim']
    ]) {
      await type('Email', email);
      await type('First Name', first);
      await fireEvent.change(screen.getByLabelText('Permission Template'), { target: { value: 't-member' } });
      await fireEvent.click(screen.getByRole('button', { name: 'Add Account' }));
    }
    expect(screen.getByText('Added Accounts (2)')).toBeTruthy();
    // The director's address is not a further account.
    await type('Email', 'DANA@volt.example');
    await type('First Name', 'Dana');
    await fireEvent.click(screen.getByRole('button', { name: 'Add Account' }));
    expect(screen.getByText('This email has already been added')).toBeTruthy();

    await fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByText('The organisation was created but some accounts could not be added.')).toBeTruthy();
    expect(api.createAndAddUser.mock.calls.map(([projectId, body]) => [projectId, body.email, body.organisationId])).toEqual([
      ['p1', 'sam@volt.example', 'o-new'],
      ['p1', 'kim@volt.example', 'o-new']
    ]);
    const results = screen.getByText('kim@volt.example').closest('li')!;
    expect(within(results).getByText('That address cannot be invited')).toBeTruthy();
  });

  it('lists similar organisations and marks those already joined', async () => {
    api.searchOrganisations.mockResolvedValue(
      reply({
        success: true,
        organisations: [
          { id: 'a', name: 'Volt Electrical Pty Ltd', userIsMember: true },
          { id: 'b', name: 'Volt Services' }
        ]
      })
    );
    open();
    await type('Organisation Name', 'Volt');
    await type('Business Number', '41-602');
    expect(
      await screen.findByText('Found 2 similar organisations. Consider joining an existing one if appropriate.', {}, { timeout: 2000 })
    ).toBeTruthy();
    expect(api.searchOrganisations).toHaveBeenCalledTimes(1);
    expect(api.searchOrganisations.mock.calls[0].slice(0, 2)).toEqual(['Volt', '41602']);
    const joined = screen.getByText('Volt Electrical Pty Ltd').closest('li')!;
    expect(within(joined).getByText('Already joined')).toBeTruthy();
    expect(within(screen.getByText('Volt Services').closest('li')!).queryByText('Already joined')).toBeNull();
  });

  it('fills the director’s names from the person found by e-mail', async () => {
    api.lookupUser.mockResolvedValue(
      reply({ success: true, exists: true, alreadyInProject: false, user: { id: 'u9', firstName: 'Dana', lastName: 'Lee', jobTitle: 'Director' } })
    );
    open();
    expect(screen.getByText("Enter user's email to lookup existing users")).toBeTruthy();
    await type('Director Email', 'dana@volt.example');
    expect(screen.getByText('Looking for user...')).toBeTruthy();
    expect(await screen.findByText('This person already exists, select an organisation to add them', {}, { timeout: 2000 })).toBeTruthy();
    await waitFor(() => expect((screen.getByLabelText('Director Last Name') as HTMLInputElement).value).toBe('Lee'));
    expect((screen.getByLabelText('Director First Name') as HTMLInputElement).value).toBe('Dana');
    expect((screen.getByLabelText('Director Job Title') as HTMLInputElement).value).toBe('Director');
  });
});
