// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import ErrorView from './ErrorView.svelte';

describe('ErrorView', () => {
  it('shows the status, its heading and line, and both ways out', async () => {
    render(ErrorView, { status: 410 });
    expect(screen.getByText('410')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Link Expired' })).toBeTruthy();
    expect(screen.getByText('This link has expired and is no longer accessible.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Go back home' }).getAttribute('href')).toBe('/');

    const back = vi.spyOn(history, 'back').mockImplementation(() => {});
    screen.getByRole('button', { name: 'Go back' }).click();
    expect(back).toHaveBeenCalledOnce();
  });
});
