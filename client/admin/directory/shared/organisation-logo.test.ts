import { afterEach, describe, expect, it, vi } from 'vitest';

const origin = vi.hoisted(() => ({ value: '' }));
vi.mock('$foundation/platform/origin', () => ({
  resolveUrl: (path: string) => (/^https?:\/\//.test(path) || !origin.value ? path : origin.value + path)
}));

const { isLogoAddress, organisationInitials, organisationLogoPath, organisationLogoUrl } = await import('./organisation-logo');

afterEach(() => {
  origin.value = '';
});

describe('organisation logos', () => {
  it.each([
    ['https://cdn.example/logo.png', 'https://cdn.example/logo.png'],
    ['http://cdn.example/logo.png', 'http://cdn.example/logo.png'],
    ['/api/organisations/image/organisations/o1/logo.png', '/api/organisations/image/organisations/o1/logo.png'],
    ['organisations/o1/logo.png', '/api/organisations/image/organisations/o1/logo.png'],
    ['abc123.png', '/api/organisations/image/abc123.png'],
    ['Building', null],
    ['building', null],
    ['', null],
    ['   ', null],
    [null, null],
    [undefined, null]
  ])('finds %j at %j', (value, path) => {
    expect(organisationLogoPath(value)).toBe(path);
  });

  it.each([
    ['Volt Electrical', 'VO'],
    ['  apex steel', 'AP'],
    ['Q', 'Q'],
    ['', ''],
    [null, '']
  ])('writes %j as the letters %j', (name, letters) => {
    expect(organisationInitials(name)).toBe(letters);
  });

  it('gives letters for "Building" and an address for a key', () => {
    expect(organisationLogoUrl('Building', 'Volt Electrical')).toBe('VO');
    expect(isLogoAddress(organisationLogoUrl('Building', 'Volt Electrical'))).toBe(false);
    expect(organisationLogoUrl('organisations/o1/a.png', 'Volt')).toBe('/api/organisations/image/organisations/o1/a.png');
    expect(isLogoAddress(organisationLogoUrl('organisations/o1/a.png', 'Volt'))).toBe(true);
  });

  it('resolves service paths against the service origin, never outside URLs', () => {
    origin.value = 'https://service.test';
    expect(organisationLogoUrl('/api/organisations/image/k.png', 'Volt')).toBe('https://service.test/api/organisations/image/k.png');
    expect(organisationLogoUrl('k.png', 'Volt')).toBe('https://service.test/api/organisations/image/k.png');
    expect(organisationLogoUrl('https://cdn.example/k.png', 'Volt')).toBe('https://cdn.example/k.png');
  });
});
