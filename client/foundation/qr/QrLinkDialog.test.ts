// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./qr-image', () => ({ qrImageDataUrl: vi.fn() }));
vi.mock('./qr-pdf', () => ({ downloadQrPdf: vi.fn(async () => {}) }));
vi.mock('./qr-print', () => ({ printQrCode: vi.fn(() => true) }));

import QrLinkDialog from './QrLinkDialog.svelte';
import { qrImageDataUrl } from './qr-image';
import { downloadQrPdf } from './qr-pdf';
import { printQrCode } from './qr-print';

const IMAGE = 'data:image/png;base64,QR';
const link = {
  open: true,
  url: 'https://ostrel.example.com/org-1-p/prj-9/sds',
  title: 'Public SDS Register',
  description: 'Share this QR code or link to provide public access to the SDS register.',
  label: 'Harbour Tower',
  sublabel: 'Scan to view the SDS Register',
  pdfFilename: 'Harbour Tower - Public SDS Register',
  copyable: true
};

/** Lets pending promises and the component's updates run without moving the clock. */
async function settle() {
  for (let round = 0; round < 5; round += 1) await Promise.resolve();
  await tick();
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

describe('QrLinkDialog', () => {
  beforeEach(() => {
    vi.clearAllMocks();
    vi.mocked(qrImageDataUrl).mockResolvedValue(IMAGE);
  });
  afterEach(() => vi.useRealTimers());

  it('reads "Generating..." with the actions disabled until the image exists', async () => {
    let finish: (image: string) => void = () => {};
    vi.mocked(qrImageDataUrl).mockReturnValue(new Promise((resolve) => (finish = resolve)));
    render(QrLinkDialog, link);

    expect(await screen.findByRole('dialog', { name: 'Public SDS Register' })).toBeTruthy();
    expect(screen.getByText('Generating...')).toBeTruthy();
    expect(button('Download PDF').disabled).toBe(true);
    expect(button('Print').disabled).toBe(true);
    expect(qrImageDataUrl).toHaveBeenCalledWith(link.url);

    finish(IMAGE);
    const image = (await screen.findByAltText('Public SDS Register QR Code')) as HTMLImageElement;
    expect(image.src).toBe(IMAGE);
    expect(button('Download PDF').disabled).toBe(false);
    expect(button('Print').disabled).toBe(false);
    expect(screen.getByText(link.description)).toBeTruthy();
    expect(screen.getByText('Harbour Tower')).toBeTruthy();
    expect(screen.getByText('Scan to view the SDS Register')).toBeTruthy();
  });

  it('says when the image cannot be made', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.mocked(qrImageDataUrl).mockRejectedValue(new Error('too long'));
    render(QrLinkDialog, link);
    expect(await screen.findByText('Failed to generate QR code')).toBeTruthy();
    expect(button('Print').disabled).toBe(true);
  });

  it('offers no "Download PDF" without a file name, and shows a plain address when not copyable', async () => {
    render(QrLinkDialog, { open: true, url: link.url, title: 'QR Code', label: 'Level 3' });
    await screen.findByAltText('QR Code QR Code');
    expect(screen.queryByRole('button', { name: 'Download PDF' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Copy link' })).toBeNull();
    expect(screen.getByText(link.url)).toBeTruthy();
    expect(button('Print')).toBeTruthy();
  });

  it('saves the PDF sheet and prints with the image made', async () => {
    render(QrLinkDialog, link);
    await screen.findByAltText('Public SDS Register QR Code');
    const sheet = { url: link.url, title: link.title, label: link.label, sublabel: link.sublabel, image: IMAGE };

    await fireEvent.click(button('Download PDF'));
    await waitFor(() => expect(downloadQrPdf).toHaveBeenCalledWith(sheet, 'Harbour Tower - Public SDS Register'));
    await fireEvent.click(button('Print'));
    expect(printQrCode).toHaveBeenCalledWith(sheet);
  });

  it('copies the address and shows a tick for two seconds', async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(QrLinkDialog, link);
    await screen.findByAltText('Public SDS Register QR Code');
    expect((screen.getByRole('textbox', { name: 'Link' }) as HTMLInputElement).value).toBe(link.url);

    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await fireEvent.click(button('Copy link'));
    await settle();
    expect(writeText).toHaveBeenCalledWith(link.url);
    expect(button('Copy link').dataset.copied).toBe('true');
    vi.advanceTimersByTime(1999);
    await settle();
    expect(button('Copy link').dataset.copied).toBe('true');
    vi.advanceTimersByTime(1);
    await settle();
    expect(button('Copy link').dataset.copied).toBeUndefined();
  });

  it('closes with "Close"', async () => {
    render(QrLinkDialog, link);
    await screen.findByRole('dialog');
    await fireEvent.click(button('Close'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});
