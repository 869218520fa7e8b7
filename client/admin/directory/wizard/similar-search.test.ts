import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SimilarOrganisationSearch, type SimilarSearchFn } from './similar-search.svelte';

const found = (...names: string[]) => ({
  ok: true,
  status: 200,
  body: { success: true, organisations: names.map((name, index) => ({ id: `o${index}`, name })) }
});

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the similar-organisation search', () => {
  it('waits 500 ms after the last change and sends the business number without separators', async () => {
    const search = vi.fn<SimilarSearchFn>(async () => found('Volt Electrical'));
    const similar = new SimilarOrganisationSearch({ search });
    similar.input('Vol', '');
    await vi.advanceTimersByTimeAsync(300);
    similar.input('Volt', '41 602-118.953');
    await vi.advanceTimersByTimeAsync(499);
    expect(search).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(search).toHaveBeenCalledTimes(1);
    expect(search.mock.calls[0].slice(0, 2)).toEqual(['Volt', '41602118953']);
    expect(similar.matches.map((match) => match.name)).toEqual(['Volt Electrical']);
  });

  it('does not search a name shorter than three characters, and clears what it showed', async () => {
    const search = vi.fn<SimilarSearchFn>(async () => found('Volt Electrical'));
    const similar = new SimilarOrganisationSearch({ search });
    similar.input('Volt', '');
    await vi.advanceTimersByTimeAsync(500);
    expect(similar.matches).toHaveLength(1);
    similar.input(' Vo ', '123');
    await vi.advanceTimersByTimeAsync(1000);
    expect(search).toHaveBeenCalledTimes(1);
    expect(similar.matches).toEqual([]);
  });

  it('sends no business number when none was typed', async () => {
    const search = vi.fn<SimilarSearchFn>(async () => found());
    new SimilarOrganisationSearch({ search }).input('Volt', ' - ');
    await vi.advanceTimersByTimeAsync(500);
    expect(search.mock.calls[0][1]).toBeUndefined();
  });

  it('lets a newer change win over a search still running', async () => {
    let answer: (value: ReturnType<typeof found>) => void = () => {};
    const search = vi
      .fn<SimilarSearchFn>()
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)))
      .mockImplementationOnce(async () => found('Voltage Co'));
    const similar = new SimilarOrganisationSearch({ search });
    similar.input('Volt', '');
    await vi.advanceTimersByTimeAsync(500);
    similar.input('Voltage', '');
    expect(search.mock.calls[0][2].signal?.aborted).toBe(true);
    answer(found('Volt Electrical'));
    await vi.advanceTimersByTimeAsync(500);
    expect(similar.matches.map((match) => match.name)).toEqual(['Voltage Co']);
  });

  it('finds nothing when the search fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const search = vi.fn<SimilarSearchFn>(async () => ({ ok: false, status: 500, body: null }));
    const similar = new SimilarOrganisationSearch({ search });
    similar.input('Volt', '');
    await vi.advanceTimersByTimeAsync(500);
    expect(similar.matches).toEqual([]);
  });
});
