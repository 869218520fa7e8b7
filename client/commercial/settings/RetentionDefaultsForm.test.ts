// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError
}));

const { default: RetentionDefaultsForm } = await import('./RetentionDefaultsForm.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

describe('the retention defaults form', { timeout: 20_000 }, () => {
  it('starts from percentage, 5 and 10 and saves a project override with its own words', async () => {
    apiFetch.mockResolvedValue(json({ success: true, defaults: {} }));
    const onChanged = vi.fn();
    render(RetentionDefaultsForm, { organisationId: 'o1', projectId: 'p1', defaults: null, canManage: true, onChanged });
    expect((screen.getByLabelText('Retention Rate %') as HTMLInputElement).value).toBe('10');
    expect((screen.getByLabelText('Max Retention (%)') as HTMLInputElement).value).toBe('5');
    await fireEvent.change(screen.getByLabelText('Retention Basis'), { target: { value: 'max_value' } });
    expect(screen.getByLabelText('Max Retention ($)')).toBeTruthy();

    await fireEvent.click(screen.getByRole('button', { name: 'Save Defaults' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Project retention defaults saved successfully'));
    const [path, init] = apiFetch.mock.calls[0];
    expect(path).toBe('/api/contracts/templates/retention-defaults');
    expect(JSON.parse(String(init?.body))).toMatchObject({
      organisationId: 'o1',
      projectId: 'p1',
      retentionBasis: 'max_value',
      retentionMaxValue: '5',
      retentionInitialRate: '10',
      retentionVariationBasis: null
    });
    expect(onChanged).toHaveBeenCalled();
  });

  it('reports a reset without organisation defaults, and still reloads (the override is gone)', async () => {
    apiFetch.mockResolvedValue(json({ success: false, message: 'No organisation defaults available' }, 404));
    const onChanged = vi.fn();
    render(RetentionDefaultsForm, { organisationId: 'o1', projectId: 'p1', defaults: null, hasOverride: true, canManage: true, onChanged });
    await fireEvent.click(screen.getByRole('button', { name: 'Reset to Org Defaults' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('No organisation defaults available'));
    expect(apiFetch.mock.calls[0][0]).toBe('/api/contracts/templates/retention-defaults?organisationId=o1&projectId=p1');
    expect(apiFetch.mock.calls[0][1]?.method).toBe('DELETE');
    expect(onChanged).toHaveBeenCalled();
  });
});
