// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CreateData, OrganisationUser } from '../types';

const navigation = vi.hoisted(() => ({ goto: vi.fn(() => Promise.resolve()), invalidate: vi.fn(() => Promise.resolve()) }));
vi.mock('$app/navigation', () => navigation);

const api = vi.hoisted(() => ({
  fetchOrganisationUsers: vi.fn(),
  activateContractSettings: vi.fn(),
  createDefaultContractTypes: vi.fn(),
  createDefaultContractStatuses: vi.fn(),
  createContract: vi.fn(),
  registerPath: (o: string, p: string) => `/${o}/${p}/contracts/register`,
  createDataPath: (o: string, p: string) => `/api/project/${o}/${p}/contracts/create`
}));
vi.mock('./api', () => api);

const { default: CreateContractPage } = await import('./CreateContractPage.svelte');

Element.prototype.scrollIntoView ??= () => {};
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const DATA: CreateData = {
  contractTypes: [{ id: 'type-sc', name: 'Subcontract', contractTypePrefix: 'SC' }],
  contractStatuses: [{ id: 'status-draft', name: 'Draft', contractStatusStyle: 'secondary' }],
  organisations: [
    { id: 'org-dig', name: 'Dig Civil', logoUrl: null },
    { id: 'org-volt', name: 'Volt Electrical', logoUrl: null }
  ],
  complianceTypes: [{ id: 'ct-ins', name: 'Public liability insurance' } as CreateData['complianceTypes'][number]],
  progressClaimWorkflowTemplates: [],
  executionWorkflowTemplates: [{ id: 'wf-exec', name: 'Director sign-off', source: 'organisation' }],
  variationWorkflowTemplates: [],
  retentionDefaults: null,
  costCodes: [],
  costTypes: [],
  taxRates: [],
  hasOrgTemplates: false
};

const person = (id: string, firstName: string): OrganisationUser => ({ id, userId: `u-${id}`, firstName, lastName: 'Smith', email: `${id}@example.com` });
const reply = (body: unknown, status = 200) => ({ ok: status < 400, status, body });

type Pending = { organisationId: string; resolve: (value: unknown) => void };
let pendingUsers: Pending[] = [];

beforeEach(() => {
  pendingUsers = [];
  api.fetchOrganisationUsers.mockImplementation(
    (organisationId: string) => new Promise((resolve) => pendingUsers.push({ organisationId, resolve }))
  );
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

function open(data: CreateData | null = DATA) {
  const reload = vi.fn(() => Promise.resolve());
  render(CreateContractPage, { organisationId: 'o1', projectId: 'p1', data, reload });
  return { reload };
}

const answerUsers = async (organisationId: string, users: OrganisationUser[]) => {
  const pending = pendingUsers.findLast((entry) => entry.organisationId === organisationId);
  pending?.resolve(reply({ success: true, data: users }));
  await Promise.resolve();
};

async function fillRequired() {
  await fireEvent.input(screen.getByLabelText('Contract Title*'), { target: { value: 'Bulk earthworks' } });
  await fireEvent.change(screen.getByLabelText('Contract Type*'), { target: { value: 'type-sc' } });
  await fireEvent.change(screen.getByLabelText('Contract Status*'), { target: { value: 'status-draft' } });
  await fireEvent.change(screen.getByLabelText('Contracted Organisation*'), { target: { value: 'org-dig' } });
  await answerUsers('org-dig', [person('ou-ann', 'Ann')]);
  await fireEvent.click(await screen.findByRole('checkbox', { name: /Ann Smith/ }));
}

// The whole form (with the schedule editor) renders in each case; a busy machine needs the room.
describe('the contract creation page', { timeout: 30_000 }, () => {
  it('clears the chosen contacts when the organisation changes, and ignores a late answer for the old one', async () => {
    open();
    expect(screen.getByText('Select a contracted organisation first to choose contacts.')).toBeTruthy();
    await fireEvent.change(screen.getByLabelText('Contracted Organisation*'), { target: { value: 'org-dig' } });
    expect(screen.getByText('Loading users...')).toBeTruthy();
    await answerUsers('org-dig', [person('ou-ann', 'Ann')]);
    await fireEvent.click(await screen.findByRole('checkbox', { name: /Ann Smith/ }));

    // Volt is chosen, then Dig Civil again, then Volt: only Volt's last answer may land, even
    // when Dig Civil's answer arrives after it.
    await fireEvent.change(screen.getByLabelText('Contracted Organisation*'), { target: { value: 'org-volt' } });
    await fireEvent.change(screen.getByLabelText('Contracted Organisation*'), { target: { value: 'org-dig' } });
    await fireEvent.change(screen.getByLabelText('Contracted Organisation*'), { target: { value: 'org-volt' } });
    await answerUsers('org-volt', [person('ou-vic', 'Vic')]);
    await answerUsers('org-dig', [person('ou-ann', 'Ann')]);
    const vic = await screen.findByRole('checkbox', { name: /Vic Smith/ });
    await waitFor(() => expect(screen.queryByRole('checkbox', { name: /Ann Smith/ })).toBeNull());
    expect((vic as HTMLInputElement).checked).toBe(false);

    await fireEvent.input(screen.getByLabelText('Contract Title*'), { target: { value: 'Bulk earthworks' } });
    await fireEvent.change(screen.getByLabelText('Contract Type*'), { target: { value: 'type-sc' } });
    await fireEvent.change(screen.getByLabelText('Contract Status*'), { target: { value: 'status-draft' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Save Contract' }));
    expect(await screen.findByText('Please select at least one contact')).toBeTruthy();
    expect(api.createContract).not.toHaveBeenCalled();
  });

  it('switches the submit button with the execution workflow and sends the choice', async () => {
    api.createContract.mockResolvedValue(reply({ success: true, contractId: 'c1', redirectTo: '/o1/p1/contracts/c1/contractdetails?success=created' }));
    open();
    expect(screen.getByText('Contract will be saved without requiring approval workflow.')).toBeTruthy();
    await fireEvent.change(screen.getByLabelText('Contract Execution Workflow'), { target: { value: 'wf-exec' } });
    expect(screen.queryByRole('button', { name: 'Save Contract' })).toBeNull();
    expect(screen.queryByText('Contract will be saved without requiring approval workflow.')).toBeNull();
    expect(screen.getByRole('option', { name: 'Director sign-off (Organisation)' })).toBeTruthy();

    await fillRequired();
    await fireEvent.click(screen.getByRole('button', { name: 'Submit Approval Workflow' }));
    await waitFor(() => expect(navigation.goto).toHaveBeenCalledWith('/o1/p1/contracts/c1/contractdetails?success=created'));
    const [projectId, body] = api.createContract.mock.calls[0];
    expect(projectId).toBe('p1');
    expect(body).toMatchObject({
      organisationId: 'o1',
      title: 'Bulk earthworks',
      contactIds: ['ou-ann'],
      executionWorkflowTemplateId: 'wf-exec',
      submitWithWorkflow: true,
      retentionInitialRate: '10'
    });
    expect(body.items).toMatchObject([{ itemNumber: '1', description: 'Line item 1', quantity: 1, rate: 0, unitOfMeasure: 'item' }]);
  });

  it("shows a refusal's error and stays on the page", async () => {
    api.createContract.mockResolvedValue(reply({ success: false, error: 'Please select a contract status' }, 400));
    open();
    await fillRequired();
    await fireEvent.click(screen.getByRole('button', { name: 'Save Contract' }));
    expect(await screen.findByText('Please select a contract status')).toBeTruthy();
    expect(navigation.goto).not.toHaveBeenCalled();
  });

  it('shows every field message on a premature submit and sends nothing', async () => {
    open();
    await fireEvent.input(screen.getByLabelText('Retention Rate (%)'), { target: { value: '150' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Save Contract' }));
    for (const text of [
      'Title must be at least 2 characters.',
      'Please select a contract type',
      'Please select a contract status',
      'Please select a contracted organisation',
      'Please select at least one contact',
      'Initial retention rate must be between 0 and 100'
    ]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(api.createContract).not.toHaveBeenCalled();
  });

  it('offers to create the settings when the project has no statuses, then reloads', async () => {
    api.createDefaultContractTypes.mockResolvedValue(reply({ success: false }, 500));
    api.createDefaultContractStatuses.mockResolvedValue(reply({ success: true }));
    const { reload } = open({ ...DATA, contractStatuses: [] });
    expect(screen.queryByLabelText('Contract Title*')).toBeNull();
    const prompt = screen.getByText(/Before you can create contracts/).closest('section') as HTMLElement;
    expect(within(prompt).queryByRole('button', { name: 'Activate' })).toBeNull();
    await fireEvent.click(within(prompt).getByRole('button', { name: 'Create Settings' }));
    await waitFor(() => expect(reload).toHaveBeenCalled());
    expect(api.createDefaultContractTypes).toHaveBeenCalledWith('p1', 'o1');
    expect(api.createDefaultContractStatuses).toHaveBeenCalledWith('p1', 'o1');
  });

  it("activates the organisation's settings when it has them", async () => {
    api.activateContractSettings.mockResolvedValue(reply({ success: true, message: 'Contract settings activated for this project' }));
    const { reload } = open({ ...DATA, contractTypes: [], hasOrgTemplates: true });
    await fireEvent.click(screen.getByRole('button', { name: 'Activate' }));
    await waitFor(() => expect(reload).toHaveBeenCalled());
    expect(api.activateContractSettings).toHaveBeenCalledWith('p1', 'o1');
  });
});
