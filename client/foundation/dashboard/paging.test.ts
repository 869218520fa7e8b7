import { describe, expect, it } from 'vitest';
import type { DashboardOrganisation } from './api';
import { allProjects, clampPage, detailedPage, pageCount, pageItems, pageSlice, regroup, type PageItem } from './paging';

function organisation(id: string, projectCount: number): DashboardOrganisation {
  return {
    id,
    name: `Organisation ${id}`,
    projects: Array.from({ length: projectCount }, (_, index) => ({ projectId: `${id}-${index + 1}`, organisationId: id, name: `${id} ${index + 1}` }))
  };
}

/** 23 projects over four organisations, one of them without projects. */
const organisations = [organisation('a', 8), organisation('empty', 0), organisation('b', 5), organisation('c', 10)];

function compact(items: PageItem[]): string {
  return items.map((item) => (item.kind === 'page' ? String(item.page) : '…')).join(' ');
}

describe('paging the detailed view', () => {
  it('has 3 pages for 23 projects, the last showing 3', () => {
    const projects = allProjects(organisations);
    expect(projects).toHaveLength(23);
    expect(pageCount(projects.length)).toBe(3);
    expect(pageSlice(projects, 3).map((project) => project.projectId)).toEqual(['c-8', 'c-9', 'c-10']);
  });

  it('has one page when there are no projects', () => {
    expect(pageCount(0)).toBe(1);
    expect(pageSlice([], 1)).toEqual([]);
  });

  it.each([
    [0, 23, 1],
    [4, 23, 3],
    [2.7, 23, 2],
    [Number.NaN, 23, 1],
    [2, 0, 1]
  ])('clamps page %s of %i projects to %i', (page, total, expected) => {
    expect(clampPage(page, total)).toBe(expected);
  });
});

describe('regrouping a page under its organisations', () => {
  it('splits page 1 between the first two organisations that have projects', () => {
    const groups = detailedPage(organisations, 1);
    expect(groups.map((group) => [group.organisation.id, group.projects.length])).toEqual([
      ['a', 8],
      ['b', 2]
    ]);
  });

  it('hides organisations without projects on the page', () => {
    expect(detailedPage(organisations, 2).map((group) => group.organisation.id)).toEqual(['b', 'c']);
    expect(detailedPage(organisations, 3).map((group) => group.organisation.id)).toEqual(['c']);
  });

  it('leaves out projects whose organisation is not listed', () => {
    const stray = { projectId: 'x', organisationId: 'unknown', name: 'Stray' };
    expect(regroup(organisations, [stray])).toEqual([]);
  });
});

describe('pageItems', () => {
  it.each([
    [1, 1, '1'],
    [1, 2, '1 2'],
    [1, 3, '1 2 3'],
    [1, 4, '1 2 … 4'],
    [1, 10, '1 2 … 10'],
    [3, 10, '1 2 3 4 … 10'],
    [4, 10, '1 … 3 4 5 … 10'],
    [5, 10, '1 … 4 5 6 … 10'],
    [8, 10, '1 … 7 8 9 10'],
    [10, 10, '1 … 9 10'],
    [2, 3, '1 2 3']
  ])('page %i of %i reads %s', (current, total, expected) => {
    expect(compact(pageItems(current, total))).toBe(expected);
  });

  it('gives the two ellipses different keys', () => {
    const keys = pageItems(5, 10).flatMap((item) => (item.kind === 'ellipsis' ? [item.key] : []));
    expect(new Set(keys).size).toBe(2);
  });
});
