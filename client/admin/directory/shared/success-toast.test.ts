import { describe, expect, it, vi } from 'vitest';
import { SUCCESS_STORAGE_KEY, consumeSuccess, rememberSuccess, successReloadAddress, takeSuccess, type SuccessStore } from './success-toast';

function memoryStore(): SuccessStore & { items: Map<string, string> } {
  const items = new Map<string, string>();
  return {
    items,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key)
  };
}

const page = (query: string) => new URL(`https://app.test/o1/p1/directory/people${query}`);

describe('the success text after a reload', () => {
  it('shows a text the page kept before reloading, once, and drops the parameter', () => {
    const store = memoryStore();
    const address = successReloadAddress(page('?search=ada'), 'User added to project successfully', store);
    expect(address).toBe('/o1/p1/directory/people?search=ada&success=User+added+to+project+successfully');

    expect(takeSuccess(new URL(address, 'https://app.test'), store)).toEqual({
      message: 'User added to project successfully',
      address: '/o1/p1/directory/people?search=ada'
    });
    // The same address again (back button, a shared link) shows nothing.
    expect(takeSuccess(new URL(address, 'https://app.test'), store).message).toBeNull();
    expect(store.items.has(SUCCESS_STORAGE_KEY)).toBe(false);
  });

  it.each([
    ['a text the page never set', '?success=Your+account+is+locked.+Call+0400+000+000', ['Organisation "Acme" created successfully']],
    ['an empty text', '?success=', ['']],
    ['storage that is not a list', '?success=x', null]
  ])('shows nothing for %s, and still drops the parameter', (_, query, kept) => {
    const store = memoryStore();
    if (kept) store.setItem(SUCCESS_STORAGE_KEY, JSON.stringify(kept));
    else store.setItem(SUCCESS_STORAGE_KEY, '{"x":1}');
    expect(takeSuccess(page(query), store)).toEqual({ message: null, address: '/o1/p1/directory/people' });
  });

  it('leaves an address without the parameter alone', () => {
    expect(takeSuccess(page('?page=2'), memoryStore())).toEqual({ message: null, address: null });
  });

  it('keeps only the latest few texts', () => {
    const store = memoryStore();
    for (let index = 0; index < 15; index += 1) rememberSuccess(`text ${index}`, store);
    expect(takeSuccess(page('?success=text+0'), store).message).toBeNull();
    expect(takeSuccess(page('?success=text+14'), store).message).toBe('text 14');
  });

  it('works without storage: nothing is shown', () => {
    successReloadAddress(page(''), 'Done', null);
    expect(takeSuccess(page('?success=Done'), null).message).toBeNull();
  });

  it('consumeSuccess replaces the address first, then shows the text', () => {
    const store = memoryStore();
    rememberSuccess('Done', store);
    const calls: string[] = [];
    consumeSuccess(
      page('?success=Done#top'),
      (address) => calls.push(`replace ${address}`),
      (text) => calls.push(`show ${text}`),
      store
    );
    expect(calls).toEqual(['replace /o1/p1/directory/people#top', 'show Done']);
    const show = vi.fn();
    consumeSuccess(page('?success=Done'), () => {}, show, store);
    expect(show).not.toHaveBeenCalled();
  });
});
