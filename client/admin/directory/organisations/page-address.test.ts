import { describe, expect, it } from 'vitest';
import { takeParam } from './page-address';

describe('taking a parameter out of the address', () => {
  it('gives its value and the address without it, keeping the rest', () => {
    expect(takeParam(new URL('https://app.test/a/b?organisationId=d1&search=x#top'), 'organisationId')).toEqual({
      value: 'd1',
      address: '/a/b?search=x#top'
    });
  });

  it('leaves an address without it alone', () => {
    expect(takeParam(new URL('https://app.test/a/b?search=x'), 'organisationId')).toEqual({ value: null, address: null });
  });

  it('drops an empty one too', () => {
    expect(takeParam(new URL('https://app.test/a?organisationId='), 'organisationId')).toEqual({ value: '', address: '/a' });
  });
});
