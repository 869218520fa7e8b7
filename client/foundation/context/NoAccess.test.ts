// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import NoAccess from './NoAccess.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

describe('no access', () => {
  it('names what was refused and leads back to the dashboard', () => {
    render(NoAccess, { kind: 'project' });
    expect(screen.getByRole('heading', { level: 1, name: "You don't have access to this project" })).toBeTruthy();
    expect(screen.getByText(/Ask one of its administrators to invite you\./)).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Go to Dashboard' }).getAttribute('href')).toBe('/dashboard');
    expect(screen.getByRole('region', { name: "You don't have access to this project" })).toBeTruthy();
  });
});
