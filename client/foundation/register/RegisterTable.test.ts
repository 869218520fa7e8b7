// @vitest-environment jsdom
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import type { ComponentProps } from 'svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { RegisterColumn } from './columns';

const address = vi.hoisted(() => ({ url: new URL('https://app.test/o1/p1/register') }));
const goto = vi.hoisted(() =>
  vi.fn(async (target: string) => {
    address.url = new URL(target, address.url);
  })
);
vi.mock('$app/state', () => ({
  page: {
    get url() {
      return address.url;
    }
  }
}));
vi.mock('$app/navigation', () => ({ goto }));
// The views menu asks the service for saved views when it opens; none here.
vi.mock('$foundation/api/fetch', () => ({
  apiFetch: vi.fn(async () => new Response(JSON.stringify({ success: true, data: [] }), { status: 200 }))
}));

const { default: RegisterTable } = await import('./RegisterTable.svelte');

interface Firm {
  id: string;
  name: string;
  disciplines: string[];
  city: string;
}

const rows: Firm[] = [
  { id: '1', name: 'Acme, Pty', disciplines: ['Electrical', 'Civil'], city: 'Sydney' },
  { id: '2', name: 'Bolt', disciplines: ['Electrical'], city: 'Perth' },
  { id: '3', name: 'Crane', disciplines: ['Civil', 'Plumbing'], city: 'Sydney' }
];

const columns: RegisterColumn<Firm>[] = [
  { accessorKey: 'name', header: 'Name', meta: { type: 'text' } },
  {
    accessorKey: 'disciplines',
    header: 'Discipline',
    cell: (info) => (info.getValue() as string[]).join(', '),
    meta: { type: 'multiOption', isMultiValue: true, getDisplayValues: (row) => row.disciplines }
  },
  { accessorKey: 'city', header: 'City', meta: { type: 'text' } }
];

function open(query = '') {
  address.url = new URL(`https://app.test/o1/p1/register${query}`);
  // The component's row type is generic; the test's rows and columns are one concrete kind.
  const props = { rows, columns, tableKey: 'directory-organisations', searchColumn: 'name' } as unknown as ComponentProps<typeof RegisterTable>;
  return render(RegisterTable, props);
}

const bodyNames = () =>
  screen
    .getAllByRole('row')
    .slice(1)
    .map((row) => within(row).queryAllByRole('cell')[0]?.textContent?.trim());

beforeEach(() => {
  goto.mockClear();
});

describe('RegisterTable', () => {
  it('offers each value of a multi-value column with the number of rows holding it', async () => {
    open();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Filter' }));
    const columnList = await screen.findByRole('list', { name: 'Columns' });
    await fireEvent.click(within(columnList).getByRole('button', { name: 'Discipline' }));
    const options = within(await screen.findByRole('list', { name: 'Options' })).getAllByRole('button');
    expect(options.map((option) => option.textContent?.replace(/\s+/g, ' ').trim())).toEqual(['Civil 2', 'Electrical 2', 'Plumbing 1']);

    await fireEvent.click(options[2]);
    expect(bodyNames()).toEqual(['Crane']);
    expect(goto).toHaveBeenLastCalledWith('/o1/p1/register?filter_disciplines=Plumbing', expect.objectContaining({ replaceState: true, keepFocus: true }));
  });

  it('reads filters from the address, a comma inside a value included', () => {
    open('?filter_name=Acme%5C,%20Pty,Bolt');
    expect(bodyNames()).toEqual(['Acme, Pty', 'Bolt']);
    expect(screen.getByRole('button', { name: /Name:/ }).textContent).toContain('Acme, Pty, Bolt');
  });

  it('shows reset only while something is changed, and reset clears it', async () => {
    open();
    expect(screen.queryByRole('button', { name: 'Reset' })).toBeNull();
    await fireEvent.click(screen.getByRole('button', { name: /^Name/ }));
    expect(screen.getByRole('columnheader', { name: /Name/ }).getAttribute('aria-sort')).toBe('ascending');
    expect(screen.getByRole('button', { name: 'Reset' })).toBeTruthy();

    await fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(screen.queryByRole('button', { name: 'Reset' })).toBeNull();
    expect(screen.getByRole('columnheader', { name: /Name/ }).getAttribute('aria-sort')).toBe('none');
  });

  it('reset clears filters, search and paging from the table and the address', async () => {
    open('?filter_city=Sydney&search=a&page=1&size=20');
    expect(bodyNames()).toEqual(['Acme, Pty', 'Crane']);
    await fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(bodyNames()).toEqual(['Acme, Pty', 'Bolt', 'Crane']);
    expect(goto).toHaveBeenLastCalledWith('/o1/p1/register', expect.objectContaining({ replaceState: true }));
    expect(screen.queryByRole('button', { name: 'Reset' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Search' })).toBeTruthy();
  });

  it('returns to the first page when the page size changes', async () => {
    open('?page=2&size=20');
    await fireEvent.change(screen.getByLabelText('Rows per page'), { target: { value: '100' } });
    expect(goto).toHaveBeenLastCalledWith('/o1/p1/register?page=1&size=100', expect.anything());
  });
});
