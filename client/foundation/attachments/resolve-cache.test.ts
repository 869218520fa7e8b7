import { describe, expect, it, vi } from 'vitest';
import type { ReferencePair, ResolvedReference } from './api';
import { ReferenceCache, RESOLVE_TTL_MS, type Resolver } from './resolve-cache';

const pair = (id: string, referenceType = 'document'): ReferencePair => ({ referenceType, referenceId: id });

function answer(reference: ReferencePair, displayName = `Name ${reference.referenceId}`): ResolvedReference {
  return { ...reference, modulePath: `documents/${reference.referenceId}`, displayNumber: null, displayName, status: null };
}

function setUp() {
  let now = 0;
  const cache = new ReferenceCache(() => now);
  const resolver = vi.fn<Resolver>(async (batch) => batch.map((reference) => answer(reference)));
  return { cache, resolver, advance: (ms: number) => (now += ms) };
}

describe('the reference cache', () => {
  it('answers from memory within five minutes', async () => {
    const { cache, resolver, advance } = setUp();
    await cache.resolve([pair('a')], resolver);
    advance(RESOLVE_TTL_MS - 1);
    const found = await cache.resolve([pair('a')], resolver);
    expect(resolver).toHaveBeenCalledTimes(1);
    expect(found.get('document:a')?.displayName).toBe('Name a');
  });

  it('asks again once five minutes have passed', async () => {
    const { cache, resolver, advance } = setUp();
    await cache.resolve([pair('a')], resolver);
    advance(RESOLVE_TTL_MS);
    await cache.resolve([pair('a')], resolver);
    expect(resolver).toHaveBeenCalledTimes(2);
  });

  it('sends only what is not cached, once each', async () => {
    const { cache, resolver } = setUp();
    await cache.resolve([pair('a')], resolver);
    const found = await cache.resolve([pair('a'), pair('b'), pair('b'), pair('a', 'contract')], resolver);
    expect(resolver).toHaveBeenLastCalledWith([pair('b'), pair('a', 'contract')]);
    expect([...found.keys()]).toEqual(['document:a', 'document:b', 'contract:a']);
  });

  it.each([
    ['answers null', async () => null],
    ['throws', async () => Promise.reject(new Error('offline'))]
  ])('keeps what it had when a resolve %s', async (_, failing) => {
    const { cache, resolver, advance } = setUp();
    await cache.resolve([pair('a')], resolver);
    advance(1000);
    const found = await cache.resolve([pair('a'), pair('b')], vi.fn<Resolver>(failing));
    expect(found.get('document:a')?.displayName).toBe('Name a');
    expect(found.has('document:b')).toBe(false);
    // The failed one is asked for again next time.
    await cache.resolve([pair('b')], resolver);
    expect(resolver).toHaveBeenLastCalledWith([pair('b')]);
  });

  it('keeps only answers to what was asked', async () => {
    const { cache } = setUp();
    const found = await cache.resolve([pair('a')], async () => [answer(pair('a')), answer(pair('z'))]);
    expect([...found.keys()]).toEqual(['document:a']);
    expect(cache.get(pair('z'))).toBeUndefined();
  });

  it('splits large sets into calls the service accepts', async () => {
    const { cache, resolver } = setUp();
    const many = Array.from({ length: 450 }, (_, index) => pair(String(index)));
    const found = await cache.resolve(many, resolver);
    expect(resolver.mock.calls.map(([batch]) => batch.length)).toEqual([200, 200, 50]);
    expect(found.size).toBe(450);
  });
});
