// One opening of the attach dialog: which tab is active, the sources' lists (each fetched at most
// once per opening; photos again for every album), the search text, the recent list and the
// tray of pending picks.

import { showError } from '$foundation/api/messages';
import { fetchSourceList, succeeded, type Reply } from './api';
import { readRecent, recordRecent, type RecentItem } from './recent';
import { referenceTypeLabel, sourceKeyOf } from './reference-types';
import {
  UPLOAD,
  loadFailedText,
  matchesSearch,
  readSourceReply,
  referenceKey,
  sourceDefinition,
  type Reference,
  type Row,
  type SourceDefinition,
  type SourceList
} from './sources';

export const ALL_TAB = 'all';
export const RECENT_TAB = 'recent';

export type LoadStatus = 'loading' | 'ready' | 'failed';

export interface SourceState {
  status: LoadStatus;
  list: SourceList;
}

export interface SessionDeps {
  fetchList(path: string, signal: AbortSignal): Promise<Reply<Record<string, unknown>>>;
  error(text: string): void;
  readRecent(projectId: string): RecentItem[];
  recordRecent(projectId: string, item: Omit<RecentItem, 'timestamp'>): RecentItem[];
}

const defaults: SessionDeps = {
  fetchList: (path, signal) => fetchSourceList(path, signal),
  error: (text) => void showError(text),
  readRecent: (projectId) => readRecent(projectId),
  recordRecent: (projectId, item) => recordRecent(projectId, item)
};

const EMPTY: SourceList = { available: true, items: [], allItems: null, albums: [], breadcrumbs: [] };

export interface SessionScope {
  organisationId: string;
  projectId: string;
  /** Ordered source keys, `upload` among them when enabled. */
  sources: string[];
}

export interface SearchGroup {
  source: SourceDefinition;
  rows: Row[];
}

function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === 'AbortError';
}

export class AttachSession {
  active = $state('');
  search = $state('');
  // Replaced whole, never changed in place: the picks handed on stay plain objects.
  lists = $state.raw<Record<string, SourceState>>({});
  pending = $state.raw<Reference[]>([]);
  files = $state.raw<File[]>([]);
  recent = $state.raw<RecentItem[]>([]);
  album = $state<string | null>(null);
  allRevisions = $state(false);

  #scope: SessionScope = { organisationId: '', projectId: '', sources: [] };
  #controllers = new Map<string, AbortController>();
  // Replies of an earlier opening must not land in this one.
  #opening = 0;
  readonly #deps: SessionDeps;

  constructor(deps: Partial<SessionDeps> = {}) {
    this.#deps = { ...defaults, ...deps };
  }

  /** The record sources of this opening, in tab order. */
  get listSources(): SourceDefinition[] {
    return this.#scope.sources
      .map((key) => sourceDefinition(key))
      .filter((source): source is SourceDefinition => source !== undefined);
  }

  get projectId(): string {
    return this.#scope.projectId;
  }

  start(scope: SessionScope): void {
    this.stop();
    this.#opening += 1;
    this.#scope = scope;
    this.lists = {};
    this.search = '';
    this.pending = [];
    this.files = [];
    this.album = null;
    this.allRevisions = false;
    this.recent = this.#deps.readRecent(scope.projectId);
    this.active = scope.sources[0] ?? ALL_TAB;
    this.select(this.active);
  }

  /** Abandons the loads still running; their replies are dropped. */
  stop(): void {
    for (const controller of this.#controllers.values()) controller.abort();
    this.#controllers.clear();
    this.#opening += 1;
  }

  select(tab: string): void {
    this.active = tab;
    if (tab === ALL_TAB) {
      // Every source not yet loaded, at the same time.
      for (const source of this.listSources) if (this.#needsLoad(source.key)) void this.load(source.key);
      return;
    }
    if (tab === UPLOAD || tab === RECENT_TAB) return;
    if (this.#needsLoad(tab)) void this.load(tab);
  }

  // Loaded (or loading) lists are kept for the whole opening; a failed one is tried again.
  #needsLoad(key: string): boolean {
    const state = this.lists[key];
    return !state || state.status === 'failed';
  }

  async load(key: string): Promise<void> {
    const source = sourceDefinition(key);
    if (!source) return;
    this.#controllers.get(key)?.abort();
    const controller = new AbortController();
    this.#controllers.set(key, controller);
    const opening = this.#opening;
    const current = this.lists[key]?.list ?? EMPTY;
    this.#setList(key, { status: 'loading', list: current });
    const { organisationId, projectId } = this.#scope;
    const path = source.path(organisationId, projectId, key === 'photos' ? this.album : null);
    let next: SourceState;
    try {
      const reply = await this.#deps.fetchList(path, controller.signal);
      if (controller.signal.aborted || opening !== this.#opening) return;
      next = succeeded(reply)
        ? { status: 'ready', list: readSourceReply(source, reply.body) }
        : { status: 'failed', list: current };
    } catch (error) {
      if (isAbort(error) || controller.signal.aborted || opening !== this.#opening) return;
      next = { status: 'failed', list: current };
    }
    if (this.#controllers.get(key) === controller) this.#controllers.delete(key);
    this.#setList(key, next);
    if (next.status === 'failed') this.#deps.error(loadFailedText(source));
  }

  #setList(key: string, state: SourceState): void {
    this.lists = { ...this.lists, [key]: state };
  }

  /** Into an album (or back to the top with null): the photos are fetched again. */
  openAlbum(albumId: string | null): void {
    this.album = albumId;
    void this.load('photos');
  }

  /** A source's rows as the tab shows them: documents by the revisions checkbox, then the search. */
  rows(source: SourceDefinition): Row[] {
    const list = this.lists[source.key]?.list ?? EMPTY;
    const rows = source.key === 'documents' && this.allRevisions && list.allItems ? list.allItems : list.items;
    return rows.filter((row) => matchesSearch(source, row, this.search));
  }

  /** The "All Sources" tab: per source, the rows that match the search text. */
  searchGroups(): SearchGroup[] {
    if (!this.search.trim()) return [];
    return this.listSources
      .map((source) => ({ source, rows: this.rows(source) }))
      .filter((group) => group.rows.length > 0);
  }

  /** Recent picks of the enabled sources that match the search text. */
  recentItems(): RecentItem[] {
    const enabled = new Set(this.listSources.map((source) => source.referenceType as string));
    const needle = this.search.trim().toLowerCase();
    return this.recent.filter(
      (item) =>
        enabled.has(item.ref.referenceType) &&
        (!needle || `${item.label} ${item.sublabel}`.toLowerCase().includes(needle))
    );
  }

  isPending(reference: Reference): boolean {
    const key = referenceKey(reference);
    return this.pending.some((entry) => referenceKey(entry) === key);
  }

  /** Multi-select: a record joins the tray, or leaves it when it is already there. */
  toggle(reference: Reference): void {
    const key = referenceKey(reference);
    this.pending = this.isPending(reference)
      ? this.pending.filter((entry) => referenceKey(entry) !== key)
      : [...this.pending, reference];
  }

  /** Multi-select: files join the tray unless one of the same name and size is there. */
  addFiles(files: File[]): void {
    const next = [...this.files];
    for (const file of files) {
      if (!next.some((entry) => entry.name === file.name && entry.size === file.size)) next.push(file);
    }
    this.files = next;
  }

  removeFile(file: File): void {
    this.files = this.files.filter((entry) => entry !== file);
  }

  get pendingCount(): number {
    return this.pending.length + this.files.length;
  }

  /** Pending picks on a tab, for its count. */
  pendingOn(tab: string): number {
    if (tab === UPLOAD) return this.files.length;
    return this.pending.filter((entry) => sourceKeyOf(entry.referenceType) === tab).length;
  }

  remember(reference: Reference): void {
    this.recent = this.#deps.recordRecent(this.#scope.projectId, {
      ref: reference,
      label: reference.fileName,
      sublabel: referenceTypeLabel(reference.referenceType)
    });
  }

  /** Empties the tray, handing back what it held. */
  takePending(): { references: Reference[]; files: File[] } {
    const taken = { references: this.pending, files: this.files };
    this.pending = [];
    this.files = [];
    return taken;
  }
}
