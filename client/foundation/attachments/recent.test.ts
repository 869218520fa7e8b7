import { describe, expect, it } from 'vitest';
import { readRecent, recentKey, recordRecent, RECENT_LIMIT } from './recent';
import type { Reference } from './sources';

class MemoryStorage implements Storage {
  values = new Map<string, string>();
  get length() {
    return this.values.size;
  }
  clear() {
    this.values.clear();
  }
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  key(index: number) {
    return [...this.values.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.values.delete(key);
  }
  setItem(key: string, value: string) {
    this.values.set(key, value);
  }
}

const doc = (id: string, name = `Doc ${id}`): Reference => ({ referenceType: 'document', referenceId: id, fileName: name });
const item = (ref: Reference) => ({ ref, label: ref.fileName, sublabel: 'Document' });

describe('recent attachments', () => {
  it('keeps each project under its own key, newest first', () => {
    const storage = new MemoryStorage();
    let clock = 1000;
    recordRecent('p1', item(doc('a')), storage, () => clock++);
    recordRecent('p1', item(doc('b')), storage, () => clock++);
    recordRecent('p2', item(doc('c')), storage, () => clock++);
    expect(readRecent('p1', storage).map((entry) => entry.ref.referenceId)).toEqual(['b', 'a']);
    expect(readRecent('p2', storage).map((entry) => entry.ref.referenceId)).toEqual(['c']);
    expect(storage.values.has(recentKey('p1'))).toBe(true);
    expect(recentKey('p1')).toBe('ostrel-recent-attachments-p1');
  });

  it('moves a record linked again to the front instead of listing it twice', () => {
    const storage = new MemoryStorage();
    recordRecent('p1', item(doc('a', 'Old name')), storage);
    recordRecent('p1', item(doc('b')), storage);
    // The same id of another type is another record.
    recordRecent('p1', item({ referenceType: 'contract', referenceId: 'a', fileName: 'Contract a' }), storage);
    const list = recordRecent('p1', item(doc('a', 'New name')), storage);
    expect(list.map((entry) => `${entry.ref.referenceType}:${entry.ref.referenceId}`)).toEqual([
      'document:a',
      'contract:a',
      'document:b'
    ]);
    expect(list[0].label).toBe('New name');
  });

  it(`holds at most ${RECENT_LIMIT}`, () => {
    const storage = new MemoryStorage();
    for (let index = 0; index < 25; index++) recordRecent('p1', item(doc(String(index))), storage);
    const list = readRecent('p1', storage);
    expect(list).toHaveLength(RECENT_LIMIT);
    expect(list[0].ref.referenceId).toBe('24');
    expect(list.at(-1)?.ref.referenceId).toBe('5');
  });

  it.each([
    ['text that is not JSON', '{oops'],
    ['JSON that is not a list', '{"ref":1}'],
    ['nothing', null]
  ])('reads %s as an empty list', (_, raw) => {
    const storage = new MemoryStorage();
    if (raw !== null) storage.setItem(recentKey('p1'), raw);
    expect(readRecent('p1', storage)).toEqual([]);
  });

  it('drops entries it cannot use and keeps the rest', () => {
    const storage = new MemoryStorage();
    storage.setItem(
      recentKey('p1'),
      JSON.stringify([
        { ref: { referenceType: 'nonsense', referenceId: 'x' }, label: 'x' },
        { ref: { referenceType: 'document' }, label: 'no id' },
        'text',
        { ref: doc('a'), label: 'Doc a', sublabel: 'Document', timestamp: 5 }
      ])
    );
    expect(readRecent('p1', storage)).toEqual([{ ref: doc('a'), label: 'Doc a', sublabel: 'Document', timestamp: 5 }]);
  });

  it('treats storage that throws as empty and ignores failed writes', () => {
    const broken = new MemoryStorage();
    broken.getItem = () => {
      throw new Error('denied');
    };
    broken.setItem = () => {
      throw new Error('quota');
    };
    expect(readRecent('p1', broken)).toEqual([]);
    expect(recordRecent('p1', item(doc('a')), broken).map((entry) => entry.ref.referenceId)).toEqual(['a']);
    expect(readRecent('p1', undefined)).toEqual([]);
  });
});
