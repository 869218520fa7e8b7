// How the views menu lists the views: three sections by scope, narrowed by the search box.

import type { SavedView, ViewScope } from './api';

export interface ViewSection {
  scope: ViewScope;
  title: string;
  views: SavedView[];
}

export const SECTION_TITLES: Record<ViewScope, string> = {
  user: 'My Views',
  project: 'Project',
  organisation: 'Organisation'
};

const ORDER: ViewScope[] = ['user', 'project', 'organisation'];

/** The sections that hold a view matching the search text (any part of the name, any case), in the order given. */
export function viewSections(views: SavedView[], search: string): ViewSection[] {
  const needle = search.trim().toLocaleLowerCase();
  const matching = needle ? views.filter((view) => view.name.toLocaleLowerCase().includes(needle)) : views;
  return ORDER.map((scope) => ({ scope, title: SECTION_TITLES[scope], views: matching.filter((view) => view.scope === scope) })).filter(
    (section) => section.views.length > 0
  );
}

/** The list after a change: a saved view goes first, as the newest; a changed one keeps its place. */
export function withView(views: SavedView[], view: SavedView): SavedView[] {
  return views.some((entry) => entry.id === view.id) ? views.map((entry) => (entry.id === view.id ? view : entry)) : [view, ...views];
}
