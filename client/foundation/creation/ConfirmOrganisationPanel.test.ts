// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import ConfirmOrganisationPanel from './ConfirmOrganisationPanel.svelte';
import { IDENTICAL_DETAILS } from './organisation-form';

const base = { name: ' Acme Builders ', businessNumber: '12 345-678', oncancel: () => {} };

describe('ConfirmOrganisationPanel', () => {
  it('keeps a guest from creating until the terms are ticked', async () => {
    const onconfirm = vi.fn();
    render(ConfirmOrganisationPanel, { ...base, accountType: 'guest', onconfirm });
    expect(screen.getByRole('heading', { name: 'Confirm New Organisation' })).toBeTruthy();
    expect(screen.getByText('Acme Builders')).toBeTruthy();
    expect(screen.getByText('12345678')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Terms of Service' }).getAttribute('href')).toBe('https://ostrel.com/terms');

    const create = screen.getByRole('button', { name: 'Create Organisation' }) as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    await fireEvent.click(create);
    expect(onconfirm).not.toHaveBeenCalled();

    await fireEvent.click(screen.getByRole('checkbox'));
    expect(create.disabled).toBe(false);
    await fireEvent.click(create);
    expect(onconfirm).toHaveBeenCalledOnce();
  });

  it('asks a host to continue, and hides an empty business number', () => {
    render(ConfirmOrganisationPanel, { ...base, businessNumber: ' - ', accountType: 'host', onconfirm: () => {} });
    expect(screen.getByRole('button', { name: 'Continue' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Create Organisation' })).toBeNull();
    expect(screen.queryByText('Business Number')).toBeNull();
  });

  it('shows the identical-details message and the busy label while creating', () => {
    render(ConfirmOrganisationPanel, { ...base, accountType: 'guest', creating: true, error: IDENTICAL_DETAILS, onconfirm: () => {} });
    expect(screen.getByRole('alert').textContent).toContain(IDENTICAL_DETAILS);
    expect((screen.getByRole('button', { name: 'Creating...' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
