// @vitest-environment jsdom
import { createRawSnippet } from 'svelte';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import PreviewDialog from './PreviewDialog.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

const body = createRawSnippet(() => ({ render: () => '<p>The first page</p>' }));

describe('file preview dialog', () => {
  it('is named after the file, shows what the caller gives it and offers download and close', async () => {
    const onClose = vi.fn();
    const onDownload = vi.fn();
    render(PreviewDialog, { open: true, title: 'plan.pdf', onClose, onDownload, children: body });
    const dialog = await screen.findByRole('dialog', { name: 'plan.pdf' });
    expect(dialog.textContent).toContain('The first page');
    await fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    expect(onDownload).toHaveBeenCalledOnce();
    await fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalled();
  });

  it('shows nothing while closed', () => {
    render(PreviewDialog, { open: false, title: 'plan.pdf', onClose: vi.fn(), onDownload: vi.fn(), children: body });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
