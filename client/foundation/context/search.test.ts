import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSearcher, groupResults, resultHref, searchMode, searchSettingsPages, searchText } from './search';

describe('searchText', () => {
  it.each([
    ['', null],
    ['a', null],
    ['  a  ', null],
    ['ab', 'ab'],
    ['  pump  ', 'pump']
  ])('%j → %j', (text, expected) => {
    expect(searchText(text)).toBe(expected);
  });
});

describe('createSearcher', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup() {
    const run = vi.fn(async (_query: string, _signal: AbortSignal) => ({ directory: [{ id: '1', title: 'Ann', url: '/x' }] }));
    const show = vi.fn();
    return { run, show, searcher: createSearcher({ run, show }) };
  }

  it.each(['a', ' a ', '   '])('sends nothing for %j and clears the results', async (text) => {
    const { run, show, searcher } = setup();
    searcher.input(text);
    await vi.advanceTimersByTimeAsync(1000);
    expect(run).not.toHaveBeenCalled();
    expect(show).toHaveBeenCalledWith({}, null);
  });

  it('searches the last text once, 300 ms after the last keystroke', async () => {
    const { run, show, searcher } = setup();
    searcher.input('pu');
    await vi.advanceTimersByTimeAsync(200);
    searcher.input('pum');
    await vi.advanceTimersByTimeAsync(299);
    expect(run).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(run).toHaveBeenCalledTimes(1);
    expect(run.mock.calls[0][0]).toBe('pum');
    await vi.runAllTimersAsync();
    expect(show).toHaveBeenLastCalledWith({ directory: [{ id: '1', title: 'Ann', url: '/x' }] }, 'pum');
  });

  it('drops the answer of a search overtaken by a shorter text', async () => {
    let answer!: (value: Record<string, never>) => void;
    const run = vi.fn(() => new Promise<Record<string, never>>((resolve) => (answer = resolve)));
    const show = vi.fn();
    const searcher = createSearcher({ run, show });
    searcher.input('pump');
    await vi.advanceTimersByTimeAsync(300);
    searcher.input('p');
    answer({});
    await vi.runAllTimersAsync();
    expect(show).toHaveBeenCalledTimes(1);
    expect(show).toHaveBeenCalledWith({}, null);
  });
});

describe('groupResults', () => {
  it('orders categories, puts projects first, drops empty ones and prefixes the context path', () => {
    const groups = groupResults(
      {
        directory: [{ id: 'u1', title: 'Ann', url: '/directory/people/u1' }],
        zebra: [{ id: 'z', title: 'Z', url: 'z/1' }],
        mail: [],
        projects: [{ id: 'p1', title: 'Tower', url: '/p1/dashboard' }]
      },
      '/o1'
    );
    expect(groups.map((g) => [g.category, g.label])).toEqual([
      ['projects', 'Projects'],
      ['directory', 'Directory'],
      ['zebra', 'Zebra']
    ]);
    expect(groups[0].results[0].href).toBe('/o1/p1/dashboard');
    expect(groups[2].results[0].href).toBe('/o1/z/1');
  });

  it('never lets a result leave the app', () => {
    expect(resultHref('/o1', '//evil.example/x')).toBe('/o1/evil.example/x');
  });
});

describe('searchMode', () => {
  it.each([
    ['settings outside an organisation', 'settings', {}, 'o9', { kind: 'local' }],
    ['a project', 'project', { organisationId: 'o1', projectId: 'p1' }, 'o9', { kind: 'service', organisationId: 'o1', projectId: 'p1' }],
    ['an organisation', 'organisation', { organisationId: 'o1' }, 'o9', { kind: 'service', organisationId: 'o1' }],
    ['the dashboard, with an active organisation', 'root', {}, 'o9', { kind: 'service', organisationId: 'o9' }],
    ['the dashboard, without one', 'root', {}, null, { kind: 'none' }]
  ] as const)('%s', (_, context, ids, active, expected) => {
    expect(searchMode(context, ids, active)).toEqual(expected);
  });
});

describe('searchSettingsPages', () => {
  it('matches title, subtitle and keywords, and nothing below two characters', () => {
    expect(searchSettingsPages('dark').settings?.map((r) => r.title)).toEqual(['Appearance']);
    expect(searchSettingsPages('PASSWORD').settings?.map((r) => r.url)).toEqual(['/settings/security']);
    expect(searchSettingsPages('memberships').settings?.map((r) => r.title)).toEqual(['Organisations']);
    expect(searchSettingsPages(' d ')).toEqual({});
    expect(searchSettingsPages('nothing like it')).toEqual({});
  });
});
