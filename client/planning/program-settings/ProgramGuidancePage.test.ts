// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import ProgramGuidancePage from './ProgramGuidancePage.svelte';

describe('the organisation guidance page', () => {
  it('shows the four calendar patterns and the defaults', () => {
    render(ProgramGuidancePage);
    expect(screen.getByRole('heading', { level: 1, name: 'Program Settings' })).toBeTruthy();
    expect(screen.getByText('Organisation-level guidance for program scheduling configuration.')).toBeTruthy();
    for (const name of ['Standard 5-Day', '6-Day Week', '7-Day Week', 'Night Shift']) {
      expect(screen.getByRole('heading', { name })).toBeTruthy();
    }
    expect(screen.getByText('Mon–Fri, 10 hours/day (18:00–04:00). For noise-restricted areas or hot climate regions.')).toBeTruthy();
    expect(screen.getByText(/0 days/)).toBeTruthy();
  });
});
