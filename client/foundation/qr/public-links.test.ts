// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { env } from '$env/dynamic/public';
import { PUBLIC_REGISTERS, publicRegister, publicRegisterLink, publicSiteLink, type PublicRegister } from './public-links';

const settings = env as Record<string, string | undefined>;

afterEach(() => {
  delete settings.PUBLIC_SERVICE_ORIGIN;
});

describe('public register links', () => {
  it('builds the address from the service origin, not from the page', () => {
    settings.PUBLIC_SERVICE_ORIGIN = 'https://ostrel.example.com';
    expect(location.origin).not.toBe('https://ostrel.example.com');
    expect(publicRegisterLink('permits', 'org-1', 'prj-9', 'Harbour Tower')).toEqual({
      url: 'https://ostrel.example.com/org-1-p/prj-9/permits/register',
      title: 'Public Permits Register',
      description: 'Share this QR code or link to provide public access to the permits register (digital permit board).',
      label: 'Harbour Tower',
      sublabel: 'Scan to view the Permit Board',
      pdfFilename: 'Harbour Tower - Public Permits Register',
      copyable: true
    });
  });

  it('drops trailing slashes of the configured origin', () => {
    settings.PUBLIC_SERVICE_ORIGIN = 'https://ostrel.example.com//';
    expect(publicRegisterLink('sds', 'o', 'p', 'X').url).toBe('https://ostrel.example.com/o-p/p/sds');
  });

  it('uses the built-in service origin when none is configured', () => {
    expect(publicRegisterLink('equipment', 'o', 'p', 'X').url).toBe('https://localhost:8443/o-p/p/equipment/register');
  });

  it.each<[PublicRegister, string, string]>([
    ['inductions', '/inductions/register', 'Induction QR & Link'],
    ['permits', '/permits/register', 'Public Permits Register'],
    ['method_statements', '/method-statements/register', 'Public Method Statement Register'],
    ['sds', '/sds', 'Public SDS Register'],
    ['equipment', '/equipment/register', 'Public Equipment Register']
  ])('%s publishes %s as "%s"', (register, path, title) => {
    const link = publicRegisterLink(register, 'o', 'p', 'Site A');
    expect(link.url).toBe(`https://localhost:8443/o-p/p${path}`);
    expect(link.title).toBe(title);
    expect(link.sublabel).toBe(publicRegister(register).scanInstruction);
    expect(link.pdfFilename).toBe(`Site A - ${title}`);
  });

  it('offers the five registers in order', () => {
    expect(PUBLIC_REGISTERS.map((register) => register.key)).toEqual(['inductions', 'permits', 'method_statements', 'sds', 'equipment']);
  });

  it('keeps ids from adding path segments', () => {
    expect(publicRegisterLink('sds', 'a/b', 'c?d', 'X').url).toBe('https://localhost:8443/a%2Fb-p/c%3Fd/sds');
  });

  it("links the project's own public page", () => {
    settings.PUBLIC_SERVICE_ORIGIN = 'https://ostrel.example.com/';
    expect(publicSiteLink('org-1', 'prj-9', 'Harbour Tower')).toEqual({
      url: 'https://ostrel.example.com/org-1-p/prj-9',
      title: 'Project Public Site',
      description: "Share a link or QR code to this project's public page",
      label: 'Harbour Tower',
      pdfFilename: 'Harbour Tower',
      copyable: true
    });
  });
});
