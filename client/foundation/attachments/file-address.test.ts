import { describe, expect, it } from 'vitest';
import { fileAddress } from './file-address';

describe('file addresses', () => {
  it.each([
    ['a storage key, as one segment', { storageKey: 'attachments/r1/x-plan.pdf' }, '/api/files/storage/attachments%2Fr1%2Fx-plan.pdf?preview=true'],
    ['the older key field', { fileKey: 'uploads/abc.png' }, '/api/files/storage/uploads%2Fabc.png?preview=true'],
    ['a mail attachment', { storageKey: 'mail-attachments/m1/scan.pdf' }, '/api/files/mail-attachments/m1%2Fscan.pdf?preview=true'],
    ['a URL without a key', { url: 'https://files.example/plan.pdf' }, 'https://files.example/plan.pdf'],
    ['a path of this service', { url: '/api/files/legacy/1' }, '/api/files/legacy/1'],
    ['a key before a URL', { storageKey: 'k.pdf', url: 'https://files.example/plan.pdf' }, '/api/files/storage/k.pdf?preview=true'],
    ['a script URL is refused', { url: 'javascript:alert(1)' }, null],
    ['a protocol-relative URL is refused', { url: '//evil.example/x' }, null],
    ['nothing', {}, null]
  ])('%s', (_, attachment, address) => {
    expect(fileAddress(attachment, 'preview')).toBe(address);
  });

  it('asks for a download when saving', () => {
    expect(fileAddress({ storageKey: 'a/b.pdf' }, 'download')).toBe('/api/files/storage/a%2Fb.pdf?download=true');
  });
});
