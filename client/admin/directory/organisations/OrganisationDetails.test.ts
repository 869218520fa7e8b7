// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import OrganisationDetails from './OrganisationDetails.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

describe('organisation details', () => {
  it('lists each term with its value and makes email and phone usable links', () => {
    render(OrganisationDetails, {
      rows: [
        ['ABN', '12 345 678 901'],
        ['Email', 'office@dirt.test'],
        ['Phone', '+61 2 5550 1234']
      ],
      termWidth: '5rem',
      gap: '0.45rem'
    });
    expect(screen.getByText('ABN')).toBeTruthy();
    expect(screen.getByText('12 345 678 901').closest('a')).toBeNull();
    expect(screen.getByRole('link', { name: 'office@dirt.test' }).getAttribute('href')).toBe('mailto:office@dirt.test');
    expect(screen.getByRole('link', { name: '+61 2 5550 1234' }).getAttribute('href')).toBe('tel:+61 2 5550 1234');
  });
});
