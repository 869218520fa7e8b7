// What a column is called where the table names it (filter and column menus, chips): its header
// text, the title of its sortable header, else its id split before capitals.

const SORTABLE_TITLE = Symbol('sortable header title');

type HeaderFn = ((...args: never[]) => unknown) & { [SORTABLE_TITLE]?: string };

/**
 * A header that the table draws as a sort button labelled `title`. Registers use it when they
 * want the header text spelled differently from the column id, or to mark it sortable explicitly.
 */
export function sortableHeader(title: string): () => string {
  const header: HeaderFn = () => title;
  header[SORTABLE_TITLE] = title;
  return header as () => string;
}

/** The title of a header made with `sortableHeader`, else null. */
export function sortableTitle(header: unknown): string | null {
  if (typeof header !== 'function') return null;
  const title = (header as HeaderFn)[SORTABLE_TITLE];
  return typeof title === 'string' ? title : null;
}

/** "createdAt" → "Created At", "discipline" → "Discipline", "due_date" → "Due date". */
export function labelFromId(id: string): string {
  const spaced = id
    .replace(/_/g, ' ')
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .trim();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

/** The label of a column's header. */
export function headerLabel(id: string, header: unknown): string {
  if (typeof header === 'string' && header.trim()) return header;
  return sortableTitle(header) ?? labelFromId(id);
}

/** The column's name in menus: the register's display name, else its header label. */
export function columnName(id: string, columnDef: { header?: unknown; meta?: { displayName?: string } }): string {
  return columnDef.meta?.displayName || headerLabel(id, columnDef.header);
}
