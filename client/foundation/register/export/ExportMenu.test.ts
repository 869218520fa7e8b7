// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Table } from '@tanstack/table-core';

vi.mock('./run', () => ({ exportCsv: vi.fn(), exportPdf: vi.fn() }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showError: vi.fn()
}));

import { showError } from '$foundation/api/messages';
import ExportMenu from './ExportMenu.svelte';
import { exportCsv, exportPdf } from './run';

const table = {} as Table<unknown>;

async function choose(item: string | RegExp) {
  await fireEvent.pointerDown(screen.getByRole('button', { name: /Export/ }), { button: 0, pointerType: 'mouse' });
  await fireEvent.click(await screen.findByRole('menuitem', { name: item }));
}

describe('ExportMenu', { timeout: 20_000 }, () => {
  beforeEach(() => vi.clearAllMocks());

  it('exports CSV under the register\'s file name, "table-export" by default', async () => {
    render(ExportMenu, { table });
    await choose('Export CSV');
    expect(exportCsv).toHaveBeenCalledWith(table, 'table-export');
  });

  it('reads "Exporting…" while the PDF is made and takes no second request meanwhile', async () => {
    let finish = () => {};
    vi.mocked(exportPdf).mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)));
    render(ExportMenu, { table, exportFileName: 'directory-organisations', exportTitle: 'Directory Organisations' });
    await choose('Export PDF');
    expect(exportPdf).toHaveBeenCalledWith(table, 'directory-organisations', 'Directory Organisations');
    expect(screen.getByRole('button', { name: /Exporting…/ })).toBeTruthy();

    await fireEvent.pointerDown(screen.getByRole('button', { name: /Exporting…/ }), { button: 0, pointerType: 'mouse' });
    const busy = await screen.findByRole('menuitem', { name: 'Exporting…' });
    expect(busy.getAttribute('aria-disabled')).toBe('true');

    finish();
    await waitFor(() => expect(screen.getByRole('menuitem', { name: 'Export PDF' })).toBeTruthy());
    expect(exportPdf).toHaveBeenCalledOnce();
  });

  it('says when an export fails', async () => {
    vi.mocked(exportPdf).mockRejectedValue(new Error('Out of memory'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(ExportMenu, { table });
    await choose('Export PDF');
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Out of memory'));
  });
});
