// The QR image of an address. The generator loads with the first dialog that needs it.

import type { QRCodeToDataURLOptions } from 'qrcode';

export const QR_IMAGE_OPTIONS: QRCodeToDataURLOptions = {
  width: 300,
  margin: 2,
  color: { dark: '#000000', light: '#ffffff' }
};

type QrModule = typeof import('qrcode');

/** A PNG data URL of the address's QR code; rejects when the address cannot be encoded. */
export async function qrImageDataUrl(url: string): Promise<string> {
  const loaded = (await import('qrcode')) as QrModule & { default?: QrModule };
  // The package is CommonJS: bundlers hand it over as named exports or as the default one.
  const toDataURL = loaded.toDataURL ?? loaded.default?.toDataURL;
  return toDataURL(url, QR_IMAGE_OPTIONS);
}
