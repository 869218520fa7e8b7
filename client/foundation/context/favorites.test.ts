import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Reply } from './api';
import { addFavorite, loadFavorites, removeFavorite, type FavoritesApi } from './favorites';

const ok = <T>(body: T): Reply<T> => ({ ok: true, status: 200, body: { success: true, ...body } });
const failed = (status: number, body: Record<string, unknown> = {}): Reply<never> => ({ ok: false, status, body: { success: false, ...body } as never });

let api: { [K in keyof FavoritesApi]: ReturnType<typeof vi.fn> };
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  api = { list: vi.fn(), add: vi.fn(), remove: vi.fn() };
});
const use = () => api as unknown as FavoritesApi;

describe('favourites', () => {
  it('loads the list, or says it could not', async () => {
    api.list.mockResolvedValue(ok({ data: [{ id: 'f1', name: 'Home', url: '/dashboard' }] }));
    expect(await loadFavorites(use())).toEqual({ ok: true, value: [{ id: 'f1', name: 'Home', url: '/dashboard' }] });
    api.list.mockResolvedValue(failed(500));
    expect(await loadFavorites(use())).toEqual({ ok: false, message: 'Failed to load favorites' });
    api.list.mockRejectedValue(new Error('offline'));
    expect(await loadFavorites(use())).toEqual({ ok: false, message: 'Failed to load favorites' });
  });

  it.each([
    ['no name', { name: '  ', url: '/x', description: '' }],
    ['no URL', { name: 'Home', url: ' ', description: '' }]
  ])('asks for a name and URL when there is %s, without a request', async (_, form) => {
    expect(await addFavorite(form, use())).toEqual({ ok: false, message: 'Name and URL are required' });
    expect(api.add).not.toHaveBeenCalled();
  });

  it('adds a trimmed favourite and leaves out an empty description', async () => {
    api.add.mockResolvedValue(ok({ data: { id: 'f2', name: 'Docs', url: '/o1/documents' } }));
    const outcome = await addFavorite({ name: ' Docs ', url: '/o1/documents', description: ' ' }, use());
    expect(api.add).toHaveBeenCalledWith({ name: 'Docs', url: '/o1/documents' });
    expect(outcome).toMatchObject({ ok: true, message: 'Favorite added successfully' });
  });

  it.each([
    ['a refused form with the service words', failed(400, { error: 'URL must be a page of this app' }), 'URL must be a page of this app'],
    ['a server failure', failed(500, { error: 'Internal' }), 'Failed to add favorite']
  ])('reports %s', async (_, reply, message) => {
    api.add.mockResolvedValue(reply);
    expect(await addFavorite({ name: 'X', url: 'https://evil', description: '' }, use())).toEqual({ ok: false, message });
  });

  it('deletes one, or says it could not', async () => {
    api.remove.mockResolvedValue(ok({ data: { id: 'f1' } }));
    expect(await removeFavorite('f1', use())).toEqual({ ok: true, value: 'f1', message: 'Favorite deleted successfully' });
    api.remove.mockResolvedValue(failed(404, { error: 'Favorite not found' }));
    expect(await removeFavorite('f1', use())).toEqual({ ok: false, message: 'Failed to delete favorite' });
  });
});
