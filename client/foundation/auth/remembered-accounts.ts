// External accounts that signed in on this device, so the sign-in page can offer "Continue as".
// A convenience only: storage that cannot be read or holds something else counts as empty.

export const REMEMBERED_ACCOUNTS_KEY = 'oauth_account_previews';

export const PROVIDERS = ['google', 'microsoft', 'apple'] as const;
export type Provider = (typeof PROVIDERS)[number];

export interface RememberedAccount {
  provider: Provider;
  email: string;
  name: string;
  /** Epoch milliseconds. */
  lastUsed: number;
}

export type RememberedAccounts = Partial<Record<Provider, RememberedAccount>>;

type KeyValueStore = Pick<Storage, 'getItem' | 'setItem'>;

function defaultStore(): KeyValueStore | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

function entry(provider: Provider, value: unknown): RememberedAccount | undefined {
  if (!value || typeof value !== 'object') return undefined;
  const record = value as Record<string, unknown>;
  if (typeof record.email !== 'string' || !record.email) return undefined;
  return {
    provider,
    email: record.email,
    name: typeof record.name === 'string' ? record.name : '',
    lastUsed: typeof record.lastUsed === 'number' ? record.lastUsed : 0
  };
}

export function readRememberedAccounts(store: KeyValueStore | undefined = defaultStore()): RememberedAccounts {
  let parsed: unknown;
  try {
    parsed = JSON.parse(store?.getItem(REMEMBERED_ACCOUNTS_KEY) ?? 'null');
  } catch {
    return {};
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
  const accounts: RememberedAccounts = {};
  for (const provider of PROVIDERS) {
    const account = entry(provider, (parsed as Record<string, unknown>)[provider]);
    if (account) accounts[provider] = account;
  }
  return accounts;
}

function write(accounts: RememberedAccounts, store: KeyValueStore | undefined): void {
  try {
    store?.setItem(REMEMBERED_ACCOUNTS_KEY, JSON.stringify(accounts));
  } catch (error) {
    // A full or blocked storage only costs the shortcut.
    console.warn('[auth] Could not remember the external account:', error);
  }
}

export function rememberAccount(
  provider: Provider,
  account: { email: string; name?: string | null },
  now = Date.now(),
  store: KeyValueStore | undefined = defaultStore()
): void {
  if (!account.email) return;
  const accounts = readRememberedAccounts(store);
  accounts[provider] = { provider, email: account.email, name: account.name ?? '', lastUsed: now };
  write(accounts, store);
}

export function forgetAccount(provider: Provider, store: KeyValueStore | undefined = defaultStore()): void {
  const accounts = readRememberedAccounts(store);
  if (!accounts[provider]) return;
  delete accounts[provider];
  write(accounts, store);
}
