import { describe, expect, it } from 'vitest';
import { qrImageDataUrl } from './qr-image';

function pngSize(dataUrl: string) {
  const bytes = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  // The header chunk follows the 8-byte signature and its own length and name.
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

describe('QR image', () => {
  it('is a 300-pixel PNG data URL', async () => {
    const image = await qrImageDataUrl('https://localhost:8443/o-p/p/sds');
    expect(image.startsWith('data:image/png;base64,')).toBe(true);
    expect(pngSize(image)).toEqual({ width: 300, height: 300 });
  });

  it('rejects an address it cannot encode', async () => {
    await expect(qrImageDataUrl('x'.repeat(5000))).rejects.toThrow();
  });
});
