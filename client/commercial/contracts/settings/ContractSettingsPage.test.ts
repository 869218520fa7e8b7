// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SettingsData } from '../types';
import { contractFixture, contractScope } from '../contracts.testing';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError
}));

const { default: ContractSettingsPage } = await import('./ContractSettingsPage.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const WRITE_PATH = '/api/contracts/o1/p1/c1/settings';
const posted = () => apiFetch.mock.calls.filter(([path, init]) => path === WRITE_PATH && init?.method === 'POST').map(([, init]) => JSON.parse(String(init?.body)));

function settings(contract: Record<string, unknown> = {}): SettingsData {
  return {
    contract: contractFixture({
      title: 'Fit-out works',
      contractType: { id: 't1', name: 'Subcontract', prefix: 'SC' },
      contractStatus: { id: 's1', name: 'Active', style: 'success' },
      contractedOrganisation: { id: 'org-b', name: 'Builder Co', logoUrl: null },
      totalContractValue: '1000.00',
      retentionBasis: 'percentage',
      isPrivate: false,
      emailNotificationsEnabled: false,
      crossOrganisationAccessEnabled: false,
      allowClaimingUnapprovedVariations: false,
      ...contract
    }),
    isHost: true,
    retention: {
      retentionBasis: 'percentage',
      retentionInitialRate: '10',
      retentionMaxValue: '5',
      retentionVariationBasis: null,
      retentionVariationInitialRate: null,
      retentionVariationMaxValue: null,
      retentionReleaseTriggerMinApproval: '90',
      retentionReleaseTriggerInitialReleaseAmount: '50'
    },
    policies: [
      { id: 'pol1', organisationId: 'org-b', organisationName: 'Builder Co', canViewFinancials: true, canSubmitClaims: true, canSubmitVariations: false, canManageAttachments: false }
    ],
    complianceRequirements: [],
    complianceTypes: [],
    contractContacts: [],
    contractTypes: [{ id: 't1', name: 'Subcontract', contractTypePrefix: 'SC' }],
    contractStatuses: [{ id: 's1', name: 'Active', contractStatusStyle: 'success' }],
    organisations: [{ id: 'org-b', name: 'Builder Co', logoUrl: null }],
    progressClaimWorkflowTemplates: [],
    executionWorkflowTemplates: [],
    variationWorkflowTemplates: [],
    currentClaimWorkflowTemplateId: null,
    currentVariationWorkflowTemplateId: null,
    currentExecutionWorkflowTemplateId: null
  };
}

let writeReply: (body: Record<string, unknown>) => Response;
const onReload = vi.fn();
const onDeleted = vi.fn();

beforeEach(() => {
  writeReply = () => json({ success: true, message: 'ok' });
  apiFetch.mockImplementation(async (path, init) => {
    if (path.startsWith('/api/organisations/users')) return json({ success: true, data: [] });
    if (path === WRITE_PATH) return writeReply(JSON.parse(String(init?.body)));
    return json({ success: false, message: 'Unexpected' }, 500);
  });
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

function open(options: { data?: SettingsData | null; partner?: boolean; archived?: boolean } = {}) {
  const data = options.data === undefined ? settings() : options.data;
  render(ContractSettingsPage, {
    ...contractScope,
    data: options.partner ? { settingsData: null, settingsStatus: 'partner' } : { settingsData: data, settingsStatus: 'ready' },
    layout: { contract: settings().contract, isHost: !options.partner },
    archived: options.archived ?? false,
    onReload,
    onDeleted
  });
}

const switchNamed = (name: string) => screen.getByRole('switch', { name });

describe('the contract settings tab', { timeout: 20_000 }, () => {
  it('flips a flag at once and flips it back when the service refuses', async () => {
    let answer: (response: Response) => void = () => {};
    writeReply = () => undefined as unknown as Response;
    apiFetch.mockImplementation(async (path) => {
      if (path === WRITE_PATH) return new Promise<Response>((resolve) => (answer = resolve));
      return json({ success: true, data: [] });
    });
    open();
    const flag = switchNamed('Restrict contract visibility');
    expect(flag.getAttribute('aria-checked')).toBe('false');

    await fireEvent.click(flag);
    await waitFor(() => expect(flag.getAttribute('aria-checked')).toBe('true'));
    expect(posted()).toEqual([{ action: 'update-flags', flag: 'isPrivate', value: true }]);

    answer(json({ success: false, message: 'Contract is locked' }, 409));
    await waitFor(() => expect(flag.getAttribute('aria-checked')).toBe('false'));
    expect(showError).toHaveBeenCalledWith('Contract is locked', {});
    expect(onReload).not.toHaveBeenCalled();
  });

  it('holds "Submit variations" until cross-organisation access is switched on', async () => {
    open();
    const submitVariations = switchNamed('Submit variations for Builder Co');
    expect(submitVariations.hasAttribute('disabled')).toBe(true);
    expect(switchNamed('Submit claims for Builder Co').hasAttribute('disabled')).toBe(false);

    await fireEvent.click(switchNamed('Enable cross-organisation access'));
    await waitFor(() => expect(onReload).toHaveBeenCalled());
    expect(showSuccess).toHaveBeenCalledWith('Contract settings updated');
    expect(submitVariations.hasAttribute('disabled')).toBe(false);

    await fireEvent.click(submitVariations);
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Access policy updated'));
    expect(posted().at(-1)).toEqual({ action: 'update-policy', policyId: 'pol1', field: 'canSubmitVariations', value: true });
  });

  it('puts a policy switch back when the change fails', async () => {
    writeReply = () => json({ success: false }, 500);
    open();
    const claims = switchNamed('Submit claims for Builder Co');
    await fireEvent.click(claims);
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to update access policy', {}));
    expect(claims.getAttribute('aria-checked')).toBe('true');
  });

  it('deletes only after the number is typed exactly, then leaves for the register', async () => {
    open();
    await fireEvent.click(screen.getByRole('button', { name: 'Delete Contract' }));
    const dialog = await screen.findByRole('dialog');
    const field = within(dialog).getByLabelText('Type SC-001 to confirm');
    const confirm = within(dialog).getByRole('button', { name: 'Delete Contract' });

    await fireEvent.input(field, { target: { value: 'sc-001' } });
    expect(within(dialog).getByText('Contract number does not match')).toBeTruthy();
    expect(confirm.hasAttribute('disabled')).toBe(true);

    await fireEvent.input(field, { target: { value: 'SC-001' } });
    expect(confirm.hasAttribute('disabled')).toBe(false);
    await fireEvent.click(confirm);
    await waitFor(() => expect(onDeleted).toHaveBeenCalled());
    expect(posted()).toEqual([{ action: 'delete-contract' }]);
    expect(showSuccess).toHaveBeenCalledWith('Contract deleted successfully');
  });

  it('shows a refused deletion with its details and stays', async () => {
    writeReply = () =>
      json({ success: false, message: 'This contract cannot be deleted', details: 'It has 1 approved progress claim and 0 approved variations.' }, 409);
    open();
    await fireEvent.click(screen.getByRole('button', { name: 'Delete Contract' }));
    const dialog = await screen.findByRole('dialog');
    await fireEvent.input(within(dialog).getByLabelText('Type SC-001 to confirm'), { target: { value: 'SC-001' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Delete Contract' }));
    await waitFor(() =>
      expect(showError).toHaveBeenCalledWith('This contract cannot be deleted', {
        description: 'It has 1 approved progress claim and 0 approved variations.'
      })
    );
    expect(onDeleted).not.toHaveBeenCalled();
  });

  it('saves the overview with empty fields as null and reloads', async () => {
    open();
    await fireEvent.input(screen.getByLabelText('Warranty Period (Months)'), { target: { value: '' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Save Contract Overview' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Contract details updated'));
    expect(posted()[0]).toMatchObject({ action: 'update-details', title: 'Fit-out works', warrantyPeriodMonths: null, notes: null });
    expect(onReload).toHaveBeenCalled();
  });

  it('does not send an overview that fails its checks', async () => {
    open();
    await fireEvent.input(screen.getByLabelText('Contract Title'), { target: { value: 'A' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Save Contract Overview' }));
    expect(await screen.findByText('Title must be at least 2 characters.')).toBeTruthy();
    expect(posted()).toEqual([]);
  });

  it('tells a partner organisation it may not, and sends nothing', async () => {
    open({ partner: true });
    await fireEvent.click(screen.getByRole('button', { name: 'Save Contract Overview' }));
    await fireEvent.click(switchNamed('Email notifications'));
    await fireEvent.click(screen.getByRole('button', { name: 'Delete Contract' }));
    expect(showError.mock.calls.map(([text]) => text)).toEqual([
      'Only the host organisation can update contract details',
      'Only the host organisation can update these settings',
      'Only the host organisation can delete contracts'
    ]);
    expect(switchNamed('Email notifications').getAttribute('aria-checked')).toBe('false');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('disables the controls of an archived project', () => {
    open({ archived: true });
    expect(screen.getByRole('button', { name: 'Save Contract Overview' }).hasAttribute('disabled')).toBe(true);
    expect(switchNamed('Restrict contract visibility').hasAttribute('disabled')).toBe(true);
    expect(screen.getByRole('button', { name: 'Delete Contract' }).hasAttribute('disabled')).toBe(true);
  });

  it('offers compliance types not yet required and says so when none are configured', async () => {
    const data = settings();
    data.complianceTypes = [
      { id: 'ct1', name: 'Insurance' },
      { id: 'ct2', name: 'Licence' }
    ] as SettingsData['complianceTypes'];
    data.complianceRequirements = [{ id: 'r1', complianceTypeId: 'ct1', name: 'Insurance' }];
    open({ data });
    const select = screen.getByLabelText('Compliance type') as HTMLSelectElement;
    expect([...select.options].map((option) => option.textContent)).toEqual(['Select a compliance type', 'Licence']);
    await fireEvent.change(select, { target: { value: 'ct2' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Add Compliance Requirement' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Compliance requirement added'));
    expect(posted()).toEqual([{ action: 'add-compliance', complianceTypeId: 'ct2' }]);

    document.body.innerHTML = '';
    open();
    expect(screen.getByText('No compliance types available. Configure compliance types in contract templates first.')).toBeTruthy();
  });

  it('offers the contracted organisation\'s people who are not contacts yet', async () => {
    const data = settings();
    data.contractContacts = [{ id: 'cc1', organisationUserId: 'ou1', userId: 'u1', firstName: 'Ann', lastName: 'Lee', email: 'ann@b.test' }];
    apiFetch.mockImplementation(async (path, init) => {
      if (path.startsWith('/api/organisations/users'))
        return json({
          success: true,
          data: [
            { id: 'ou1', userId: 'u1', firstName: 'Ann', lastName: 'Lee', email: 'ann@b.test' },
            { id: 'ou2', userId: 'u2', firstName: 'Bo', lastName: 'Tran', email: 'bo@b.test' }
          ]
        });
      return path === WRITE_PATH ? writeReply(JSON.parse(String(init?.body))) : json({}, 500);
    });
    open({ data });
    const select = (await screen.findByLabelText('Add a contact from Builder Co')) as HTMLSelectElement;
    await waitFor(() => expect([...select.options].map((option) => option.value)).toEqual(['', 'ou2']));
    expect(apiFetch.mock.calls[0][0]).toBe('/api/organisations/users?organisationId=org-b&projectId=p1');

    await fireEvent.change(select, { target: { value: 'ou2' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Add Contact' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Contact added'));
    await fireEvent.click(screen.getByRole('button', { name: 'Remove Ann Lee' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Contact removed'));
    expect(posted()).toEqual([
      { action: 'add-contact', organisationUserId: 'ou2' },
      { action: 'remove-contact', contactId: 'cc1' }
    ]);
  });
});
