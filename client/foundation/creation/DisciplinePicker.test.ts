// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import DisciplinePicker from './DisciplinePicker.svelte';

// jsdom lays nothing out; the list scrolls its highlighted item into view.
Element.prototype.scrollIntoView ??= () => {};
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

afterEach(() => {
  document.body.innerHTML = '';
});

async function openPicker(value = '') {
  const view = render(DisciplinePicker, { id: 'discipline', value });
  await fireEvent.click(screen.getByRole('button'));
  await screen.findByPlaceholderText('Search discipline...');
  return view;
}

describe('the discipline picker', () => {
  it('shows the label of the chosen key, and the prompt without one', () => {
    render(DisciplinePicker, { id: 'a', value: 'hvac_technician' });
    expect(screen.getByRole('button').textContent).toContain('HVAC Technician');
    document.body.innerHTML = '';
    render(DisciplinePicker, { id: 'b', value: '' });
    expect(screen.getByRole('button').textContent).toContain('Select discipline...');
  });

  it('lists the eight groups and narrows them by what is typed', async () => {
    await openPicker();
    const headings = [...document.querySelectorAll('[data-command-group-heading]')].map((heading) => heading.textContent?.trim());
    expect(headings).toHaveLength(8);
    expect(headings[0]).toBe('Architecture & Design');
    expect(headings[7]).toBe('Other');
    expect(screen.getAllByRole('option')).toHaveLength(63);

    await fireEvent.input(screen.getByPlaceholderText('Search discipline...'), { target: { value: 'elevator' } });
    await waitFor(() => expect(screen.getAllByRole('option').map((option) => option.textContent?.trim())).toEqual(['Lift/Elevator Contractor']));

    await fireEvent.input(screen.getByPlaceholderText('Search discipline...'), { target: { value: 'astronaut' } });
    expect(await screen.findByText('No discipline found.')).toBeTruthy();
  });

  it('is named by its label followed by the choice', () => {
    const label = document.createElement('span');
    label.id = 'discipline-label';
    label.textContent = 'Discipline';
    document.body.append(label);
    render(DisciplinePicker, { id: 'discipline', labelledBy: 'discipline-label', value: 'roofer' });
    expect(screen.getByRole('button', { name: 'Discipline Roofer' })).toBeTruthy();
  });

  it('takes the wording of the form it sits in', async () => {
    render(DisciplinePicker, { id: 'creation', placeholder: 'Select your discipline...', searchLabel: 'Search disciplines...' });
    expect(screen.getByRole('button').textContent).toContain('Select your discipline...');
    await fireEvent.click(screen.getByRole('button'));
    const search = await screen.findByPlaceholderText('Search disciplines...');
    expect(search.getAttribute('aria-label')).toBe('Search disciplines...');
  });

  it('chooses a discipline by its key and shows its label', async () => {
    await openPicker();
    await fireEvent.click(screen.getByRole('option', { name: /BCA Consultant/ }));
    await waitFor(() => expect(screen.getByRole('button').textContent).toContain('BCA Consultant'));
  });
});
