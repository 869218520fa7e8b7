import { describe, expect, it } from 'vitest';
import type { SavedView, ViewScope } from './api';
import { viewSections, withView } from './sections';

const view = (id: string, name: string, scope: ViewScope): SavedView => ({
  id,
  name,
  scope,
  tableKey: 'directory-organisations',
  organisationId: 'o1',
  projectId: 'p1',
  config: {},
  createdBy: 'u1',
  createdAt: '2025-01-01T00:00:00Z',
  updatedAt: '2025-01-01T00:00:00Z'
});

const views = [view('1', 'Open items', 'organisation'), view('2', 'Mine', 'user'), view('3', 'Site team', 'project'), view('4', 'Opened late', 'user')];

describe('the views menu list', () => {
  it('groups the views in the order My Views, Project, Organisation, leaving out empty sections', () => {
    expect(viewSections(views, '').map((section) => [section.title, section.views.map((entry) => entry.id)])).toEqual([
      ['My Views', ['2', '4']],
      ['Project', ['3']],
      ['Organisation', ['1']]
    ]);
    expect(viewSections([], '')).toEqual([]);
  });

  it('narrows to names holding the search text in any case', () => {
    expect(viewSections(views, '  OPEN ').map((section) => [section.title, section.views.map((entry) => entry.id)])).toEqual([
      ['My Views', ['4']],
      ['Organisation', ['1']]
    ]);
    expect(viewSections(views, 'nothing')).toEqual([]);
  });

  it('puts a new view first and keeps a changed one in its place', () => {
    expect(withView(views, view('5', 'New', 'user')).map((entry) => entry.id)).toEqual(['5', '1', '2', '3', '4']);
    expect(withView(views, view('3', 'Renamed', 'project')).map((entry) => entry.name)).toEqual(['Open items', 'Mine', 'Renamed', 'Opened late']);
  });
});
