// The favourites dialog's operations and the texts the user reads after each. The dialog shows
// the outcome; the rules live here so they can be tested without a page.

import { errorText } from '$foundation/api/messages';
import { deleteFavorite, fetchFavorites, postFavorite, succeeded, type Favorite, type Reply } from './api';

export const FAVORITE_TEXTS = {
  required: 'Name and URL are required',
  added: 'Favorite added successfully',
  deleted: 'Favorite deleted successfully',
  loadFailed: 'Failed to load favorites',
  addFailed: 'Failed to add favorite',
  deleteFailed: 'Failed to delete favorite'
} as const;

export interface FavoriteForm {
  name: string;
  url: string;
  description: string;
}

export interface FavoritesApi {
  list: () => Promise<Reply<{ data?: Favorite[] }>>;
  add: (favorite: { name: string; url: string; description?: string }) => Promise<Reply<{ data?: Favorite }>>;
  remove: (id: string) => Promise<Reply<{ data?: { id: string } }>>;
}

export const favoritesApi: FavoritesApi = {
  list: () => fetchFavorites(),
  add: (favorite) => postFavorite(favorite),
  remove: (id) => deleteFavorite(id)
};

export type Outcome<T> = { ok: true; value: T; message?: string } | { ok: false; message: string };

export async function loadFavorites(api: FavoritesApi = favoritesApi): Promise<Outcome<Favorite[]>> {
  try {
    const reply = await api.list();
    if (succeeded(reply)) return { ok: true, value: Array.isArray(reply.body.data) ? reply.body.data : [] };
    return { ok: false, message: FAVORITE_TEXTS.loadFailed };
  } catch (error) {
    console.error('[favorites] Loading failed:', error);
    return { ok: false, message: FAVORITE_TEXTS.loadFailed };
  }
}

export async function addFavorite(form: FavoriteForm, api: FavoritesApi = favoritesApi): Promise<Outcome<Favorite | null>> {
  const name = form.name.trim();
  const url = form.url.trim();
  if (!name || !url) return { ok: false, message: FAVORITE_TEXTS.required };
  const description = form.description.trim();
  try {
    const reply = await api.add(description ? { name, url, description } : { name, url });
    if (succeeded(reply)) return { ok: true, value: reply.body.data ?? null, message: FAVORITE_TEXTS.added };
    // The service's own words for a refused form ("URL must be a page of this app").
    return { ok: false, message: reply.status === 400 ? errorText(reply.body, FAVORITE_TEXTS.addFailed, 'error') : FAVORITE_TEXTS.addFailed };
  } catch (error) {
    console.error('[favorites] Adding failed:', error);
    return { ok: false, message: FAVORITE_TEXTS.addFailed };
  }
}

export async function removeFavorite(id: string, api: FavoritesApi = favoritesApi): Promise<Outcome<string>> {
  try {
    const reply = await api.remove(id);
    if (succeeded(reply)) return { ok: true, value: id, message: FAVORITE_TEXTS.deleted };
    return { ok: false, message: FAVORITE_TEXTS.deleteFailed };
  } catch (error) {
    console.error('[favorites] Deleting failed:', error);
    return { ok: false, message: FAVORITE_TEXTS.deleteFailed };
  }
}
