import { describe, expect, it, vi } from 'vitest';
import { forgetAccount, readRememberedAccounts, rememberAccount } from './remembered-accounts';

function memoryStore(initial?: string) {
  const values = new Map<string, string>();
  if (initial !== undefined) values.set('oauth_account_previews', initial);
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value)
  };
}

const throwing = {
  getItem(): string | null {
    throw new Error('SecurityError');
  },
  setItem(): void {
    throw new Error('QuotaExceededError');
  }
};

describe('remembered external accounts', () => {
  it.each([
    ['storage that throws', throwing],
    ['no storage', undefined],
    ['nothing stored', memoryStore()],
    ['text that is not JSON', memoryStore('{not json')],
    ['a list', memoryStore('[]')],
    ['entries without an address', memoryStore('{"google":{"name":"Ann"},"apple":"x"}')]
  ])('count as empty with %s', (_, store) => {
    expect(readRememberedAccounts(store)).toEqual({});
  });

  it('remembers, reads back and forgets one provider at a time', () => {
    const store = memoryStore('{"unknown":{"email":"x@y.z"}}');
    rememberAccount('google', { email: 'ann@example.com', name: 'Ann Lee' }, 1000, store);
    rememberAccount('microsoft', { email: 'ann@corp.example', name: null }, 2000, store);
    expect(readRememberedAccounts(store)).toEqual({
      google: { provider: 'google', email: 'ann@example.com', name: 'Ann Lee', lastUsed: 1000 },
      microsoft: { provider: 'microsoft', email: 'ann@corp.example', name: '', lastUsed: 2000 }
    });
    forgetAccount('google', store);
    expect(Object.keys(readRememberedAccounts(store))).toEqual(['microsoft']);
  });

  it('does not fail when storage refuses the write', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(() => rememberAccount('google', { email: 'a@b.co' }, 1, throwing)).not.toThrow();
  });
});
