// The attach dialog's sources: where each kind of record is listed, how its reply becomes rows,
// what the table shows and searches, and the name a picked record is attached under.

import { formatDialogSize } from './sizes';
import { shownDate } from './dates';
import { referenceTypeOf, type ReferenceType, type SourceKey } from './reference-types';

/** One record as a source lists it, with the fields derived when the list arrives. */
export type Row = Record<string, unknown>;

export interface SourceColumn {
  header: string;
  value(row: Row): string;
}

export interface SourceDefinition {
  key: SourceKey;
  /** The tab's label; in lower case it names the source in "Failed to load {label}". */
  label: string;
  referenceType: ReferenceType;
  path(organisationId: string, projectId: string, albumId?: string | null): string;
  /** The rows of a reply, before the fields derived from them are added. */
  rows(body: Record<string, unknown>): unknown;
  derive?(row: Row): Row;
  columns: SourceColumn[];
  searchFields(row: Row): unknown[];
  pickedName(row: Row): string;
  /** Documents and photos are files: a picked one carries its size and type. */
  file?: { size(row: Row): number | null; type(row: Row): string | null };
}

/** What the dialog hands its caller for a picked record. */
export interface Reference {
  referenceType: ReferenceType;
  referenceId: string;
  fileName: string;
  fileSize?: number;
  contentType?: string;
}

export interface Album {
  id: string;
  name: string;
}

export interface SourceList {
  /** False while the source's module does not exist in this project yet. */
  available: boolean;
  items: Row[];
  /** Documents only: every revision, not just the current ones. */
  allItems: Row[] | null;
  albums: Album[];
  breadcrumbs: Album[];
}

export const UPLOAD = 'upload';
export const UNAVAILABLE_TEXT = 'Not available in this project yet.';

// ---------------------------------------------------------------------------------------------
// Field readers. Services send numbers, strings, nulls or nothing; a row shows what exists.

export function text(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

function field(row: Row, ...names: string[]): string {
  for (const name of names) {
    const value = text(row[name]);
    if (value) return value;
  }
  return '';
}

function numberOf(value: unknown): number | null {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string' && value.trim() && Number.isFinite(Number(value))) return Number(value);
  return null;
}

/** "a — b", or whichever of the two exists. */
function dashed(left: string, right: string): string {
  return [left, right].filter(Boolean).join(' — ');
}

/** "Observation #7", or the word alone without a number. */
function numbered(word: string, mark: string, value: string): string {
  return value ? `${word} ${mark}${value}` : word;
}

/** "Whiteboard: Level 3", or the word alone without a value. */
function titled(word: string, value: string): string {
  return value ? `${word}: ${value}` : word;
}

function bracketed(value: string): string {
  return value ? ` (${value})` : '';
}

/** "awaiting_approval" reads "Awaiting approval". */
function statusText(value: unknown): string {
  const raw = text(value).replace(/_/g, ' ');
  return raw ? raw.charAt(0).toUpperCase() + raw.slice(1) : '';
}

/** "PKG-012": the package number padded to three digits. */
export function packageNumber(value: unknown): string {
  const raw = text(value);
  if (!raw) return '';
  return `PKG-${/^\d+$/.test(raw) ? raw.padStart(3, '0') : raw}`;
}

function nameOf(value: unknown): string {
  if (value && typeof value === 'object') return text((value as Row).name);
  return text(value);
}

function fullName(first: unknown, last: unknown): string {
  return [text(first), text(last)].filter(Boolean).join(' ');
}

function list(value: unknown): Row[] {
  return Array.isArray(value) ? value.filter((item): item is Row => !!item && typeof item === 'object') : [];
}

function child(body: Record<string, unknown>, name: string): Record<string, unknown> {
  const value = body[name];
  return value && typeof value === 'object' ? (value as Record<string, unknown>) : {};
}

const column = (header: string, value: (row: Row) => string): SourceColumn => ({ header, value });
const plain = (header: string, ...names: string[]) => column(header, (row) => field(row, ...names));
const status = column('Status', (row) => statusText(row.status));
const date = (header: string, ...names: string[]) => column(header, (row) => shownDate(field(row, ...names)));

function projectPath(section: string) {
  return (organisationId: string, projectId: string) =>
    `/api/project/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/${section}`;
}

function modulePath(module: string, suffix = '') {
  return (organisationId: string, projectId: string) =>
    `/api/${module}/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}${suffix}`;
}

const dataRows = (body: Record<string, unknown>) => body.data;

// ---------------------------------------------------------------------------------------------

type Definition = Omit<SourceDefinition, 'referenceType'>;

const DEFINITIONS: Definition[] = [
  {
    key: 'documents',
    label: 'Documents',
    path: projectPath('documents/register'),
    rows: (body) => child(body, 'documents').data ?? body.data,
    columns: [
      plain('Document No.', 'documentNumber'),
      plain('Rev', 'revision'),
      plain('Title', 'documentName', 'title', 'fileName'),
      column('Size', (row) => formatDialogSize(numberOf(row.fileSize)))
    ],
    searchFields: (row) => [row.documentName, row.documentNumber, row.fileName, row.revision],
    pickedName: (row) => field(row, 'documentName', 'fileName', 'title'),
    file: { size: (row) => numberOf(row.fileSize), type: (row) => field(row, 'contentType') || null }
  },
  {
    key: 'whiteboards',
    label: 'Whiteboards',
    path: (organisationId, projectId) =>
      `/api/whiteboard/${encodeURIComponent(organisationId)}/project/${encodeURIComponent(projectId)}`,
    rows: dataRows,
    columns: [plain('Name', 'name')],
    searchFields: (row) => [row.name],
    pickedName: (row) => titled('Whiteboard', field(row, 'name'))
  },
  {
    key: 'contracts',
    label: 'Contracts',
    path: projectPath('contracts/register'),
    rows: (body) => child(body, 'contractsData').data,
    derive: (row) => ({ ...row, contractTypeName: nameOf(row.contractType), contractStatusName: nameOf(row.contractStatus) }),
    columns: [
      plain('Contract No.', 'contractNumber'),
      plain('Name', 'contractName'),
      plain('Type', 'contractTypeName'),
      column('Status', (row) => statusText(row.contractStatusName))
    ],
    searchFields: (row) => [row.contractName, row.contractNumber, row.contractTypeName],
    pickedName: (row) => dashed(field(row, 'contractNumber'), field(row, 'contractName'))
  },
  {
    key: 'meetings',
    label: 'Meetings',
    path: modulePath('meetings'),
    rows: dataRows,
    columns: [
      column('No.', (row) => (field(row, 'meetingNumber') ? `#${field(row, 'meetingNumber')}` : '')),
      plain('Title', 'title'),
      plain('Type', 'typeName'),
      date('Date', 'meetingDate', 'date')
    ],
    searchFields: (row) => [row.title, row.typeName, row.meetingNumber],
    pickedName: (row) =>
      dashed(numbered(field(row, 'typeName') || 'Meeting', '#', field(row, 'meetingNumber')), field(row, 'title'))
  },
  {
    key: 'observations',
    label: 'Observations',
    path: modulePath('observations'),
    rows: dataRows,
    columns: [plain('No.', 'observationNumber'), plain('Description', 'description'), plain('Type', 'typeName'), status],
    searchFields: (row) => [row.description, row.typeName, row.observationNumber],
    pickedName: (row) => dashed(numbered('Observation', '#', field(row, 'observationNumber')), field(row, 'description'))
  },
  {
    key: 'mail',
    label: 'Mail',
    path: projectPath('mail/inbox'),
    rows: (body) => body.items ?? body.data,
    derive: (row) => {
      const from = row.fromUser && typeof row.fromUser === 'object' ? (row.fromUser as Row) : {};
      return { ...row, senderName: fullName(from.firstName, from.lastName), typeName: nameOf(row.type) };
    },
    columns: [
      plain('Mail No.', 'mailNumber'),
      plain('Subject', 'subject'),
      plain('Type', 'typeName'),
      plain('From', 'senderName'),
      date('Date', 'sentAt', 'createdAt')
    ],
    searchFields: (row) => [row.subject, row.mailNumber, row.typeName, row.senderName],
    pickedName: (row) => dashed(numbered('Mail', '#', field(row, 'mailNumber')), field(row, 'subject'))
  },
  {
    key: 'submittals',
    label: 'Submittals',
    path: modulePath('submittals'),
    rows: dataRows,
    columns: [
      plain('No.', 'submittalNumber'),
      plain('Rev', 'revision'),
      plain('Title', 'title'),
      plain('Type', 'submittalTypeName'),
      status
    ],
    searchFields: (row) => [row.submittalNumber, row.title, row.submittalTypeName],
    pickedName: (row) => {
      const revision = field(row, 'revision');
      const number = [field(row, 'submittalNumber'), revision ? `Rev ${revision}` : ''].filter(Boolean).join(' ');
      return dashed(number, field(row, 'title'));
    }
  },
  {
    key: 'incidents',
    label: 'Incidents',
    path: modulePath('incidents'),
    rows: dataRows,
    columns: [plain('No.', 'incidentNumber'), plain('Description', 'description'), plain('Type', 'typeName'), status],
    searchFields: (row) => [row.description, row.typeName, row.incidentNumber],
    pickedName: (row) => dashed(numbered('Incident', '#', field(row, 'incidentNumber')), field(row, 'description'))
  },
  {
    key: 'inspections',
    label: 'Inspections',
    path: modulePath('inspections', '/inspections'),
    rows: dataRows,
    columns: [plain('Plan', 'planName'), plain('Template', 'templateName'), plain('Location', 'locationBreadcrumb'), status],
    searchFields: (row) => [row.planName, row.templateName, row.locationBreadcrumb, row.inspectorName],
    pickedName: (row) =>
      titled('Inspection', dashed(field(row, 'planName'), field(row, 'templateName'))) +
      bracketed(field(row, 'locationBreadcrumb'))
  },
  {
    key: 'permits',
    label: 'Permits',
    path: modulePath('permits'),
    rows: dataRows,
    columns: [plain('Permit No.', 'permitNumber'), plain('Type', 'permitTypeName'), status, plain('Description', 'workDescription')],
    searchFields: (row) => [row.permitNumber, row.permitTypeName, row.workDescription],
    pickedName: (row) =>
      dashed(numbered('Permit', '', field(row, 'permitNumber')), field(row, 'workDescription', 'permitTypeName'))
  },
  {
    key: 'method-statements',
    label: 'Method Statements',
    path: modulePath('method-statements'),
    rows: dataRows,
    columns: [plain('SWMS No.', 'swmsNumber'), plain('Activity', 'activityName'), plain('Type', 'activityTypeName'), status],
    searchFields: (row) => [row.swmsNumber, row.activityName, row.activityTypeName],
    pickedName: (row) => dashed(numbered('SWMS', '', field(row, 'swmsNumber')), field(row, 'activityName'))
  },
  {
    key: 'inductions',
    label: 'Inductions',
    path: modulePath('inductions'),
    rows: dataRows,
    derive: (row) => ({ ...row, workerName: fullName(row.workerFirstName, row.workerLastName) }),
    columns: [plain('No.', 'inductionNumber'), plain('Worker', 'workerName'), plain('Job Title', 'workerJobTitle'), status],
    searchFields: (row) => [row.inductionNumber, row.workerName, row.workerJobTitle, row.submittingOrgName],
    pickedName: (row) => dashed(numbered('Induction', '#', field(row, 'inductionNumber')), field(row, 'workerName'))
  },
  {
    key: 'sds',
    label: 'Safety Data Sheets',
    path: modulePath('sds'),
    rows: dataRows,
    columns: [plain('Product', 'productName'), plain('Manufacturer', 'manufacturer'), plain('Hazard', 'hazardClassification'), status],
    searchFields: (row) => [row.productName, row.manufacturer, row.hazardClassification],
    pickedName: (row) => titled('SDS', field(row, 'productName')) + bracketed(field(row, 'manufacturer'))
  },
  {
    key: 'equipment',
    label: 'Equipment',
    path: modulePath('equipment'),
    rows: dataRows,
    derive: (row) => ({ ...row, makeModel: [text(row.make), text(row.model)].filter(Boolean).join(' ') }),
    columns: [
      plain('Category', 'categoryName'),
      plain('Type', 'typeName'),
      plain('Make/Model', 'makeModel'),
      plain('Rego', 'registrationNumber'),
      status
    ],
    searchFields: (row) => [row.categoryName, row.typeName, row.makeModel, row.registrationNumber],
    pickedName: (row) =>
      titled('Equipment', field(row, 'makeModel')) + bracketed(field(row, 'registrationNumber', 'categoryName'))
  },
  {
    key: 'site-diary',
    label: 'Site Diary',
    path: modulePath('sitediary'),
    rows: dataRows,
    columns: [
      date('Date', 'entryDate'),
      plain('Submitter', 'submitterName'),
      plain('Organisation', 'submittingOrgName'),
      status
    ],
    searchFields: (row) => [row.entryDate, row.submitterName, row.submittingOrgName],
    pickedName: (row) => dashed(titled('Site Diary', shownDate(row.entryDate)), field(row, 'submitterName'))
  },
  {
    key: 'site-messages',
    label: 'Site Messages',
    path: modulePath('site-messages'),
    rows: dataRows,
    columns: [plain('No.', 'messageNumber'), plain('Title', 'title'), plain('Method', 'distributionMethod'), status],
    searchFields: (row) => [row.messageNumber, row.title, row.distributionMethod],
    pickedName: (row) => dashed(numbered('Site Message', '#', field(row, 'messageNumber')), field(row, 'title'))
  },
  {
    key: 'bookings',
    label: 'Bookings',
    path: modulePath('bookings'),
    rows: dataRows,
    columns: [
      plain('No.', 'bookingNumber'),
      plain('Title', 'title'),
      date('Start', 'startTime', 'startDate'),
      date('End', 'endTime', 'endDate'),
      status
    ],
    searchFields: (row) => [row.bookingNumber, row.title],
    pickedName: (row) => dashed(numbered('Booking', '', field(row, 'bookingNumber')), field(row, 'title'))
  },
  {
    key: 'photos',
    label: 'Photos',
    path: (organisationId, projectId, albumId) => {
      const base = projectPath('photos')(organisationId, projectId);
      return albumId ? `${base}?${new URLSearchParams({ album: albumId })}` : base;
    },
    rows: (body) => body.photos,
    columns: [
      plain('File Name', 'fileName', 'originalFileName'),
      plain('Description', 'description'),
      column('Size', (row) => formatDialogSize(numberOf(row.fileSize ?? row.size))),
      date('Taken', 'takenAt', 'createdAt')
    ],
    searchFields: (row) => [row.fileName, row.originalFileName, row.description, row.tags, row.location],
    pickedName: (row) => field(row, 'fileName', 'originalFileName'),
    file: {
      size: (row) => numberOf(row.fileSize ?? row.size),
      type: (row) => field(row, 'contentType', 'mimeType') || null
    }
  },
  {
    key: 'procurement',
    label: 'Procurement',
    path: (organisationId, projectId) => `/api/procurement/packages?${new URLSearchParams({ organisationId, projectId })}`,
    rows: (body) => body.packages,
    columns: [
      column('Pkg No.', (row) => packageNumber(row.packageNumber)),
      plain('Title', 'packageTitle'),
      plain('Description', 'description')
    ],
    searchFields: (row) => [row.packageTitle, row.packageNumber, row.description],
    pickedName: (row) => dashed(packageNumber(row.packageNumber), field(row, 'packageTitle'))
  }
];

export const SOURCES: readonly SourceDefinition[] = DEFINITIONS.map((definition) => ({
  ...definition,
  referenceType: referenceTypeOf(definition.key)
}));

const byKey = new Map<string, SourceDefinition>(SOURCES.map((source) => [source.key, source]));

export function sourceDefinition(key: string): SourceDefinition | undefined {
  return byKey.get(key);
}

export const DEFAULT_SOURCES: readonly string[] = ['documents', 'whiteboards', UPLOAD];

/** The dialog's sources in order: known keys once each, and the upload tab first when enabled. */
export function orderSources(enabled: readonly string[]): string[] {
  const known = [...new Set(enabled)].filter((key) => key === UPLOAD || byKey.has(key));
  return known.includes(UPLOAD) ? [UPLOAD, ...known.filter((key) => key !== UPLOAD)] : known;
}

/** The id a row is referred to by; rows without one cannot be attached. */
export function rowId(row: Row): string {
  return text(row.id);
}

function rowsOf(source: SourceDefinition, value: unknown): Row[] {
  return list(value)
    .filter((row) => rowId(row) !== '')
    .map((row) => (source.derive ? source.derive(row) : row));
}

function albums(value: unknown): Album[] {
  return list(value)
    .map((album) => ({ id: text(album.id), name: text(album.name) || text(album.title) }))
    .filter((album) => album.id !== '');
}

/** A source's reply as the dialog lists it. A module that does not exist yet lists nothing. */
export function readSourceReply(source: SourceDefinition, body: unknown): SourceList {
  const reply = body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  if (reply.available === false) return { available: false, items: [], allItems: null, albums: [], breadcrumbs: [] };
  return {
    available: true,
    items: rowsOf(source, source.rows(reply)),
    allItems: source.key === 'documents' && Array.isArray(reply.allDocuments) ? rowsOf(source, reply.allDocuments) : null,
    albums: source.key === 'photos' ? albums(reply.albums) : [],
    breadcrumbs: source.key === 'photos' ? albums(reply.breadcrumbs) : []
  };
}

function matchesValue(value: unknown, needle: string): boolean {
  if (Array.isArray(value)) return value.some((entry) => matchesValue(entry, needle));
  const content = text(value);
  return content !== '' && content.toLowerCase().includes(needle);
}

/** Case-insensitive substring search over the source's fields; a missing field never matches. */
export function matchesSearch(source: SourceDefinition, row: Row, query: string): boolean {
  const needle = query.trim().toLowerCase();
  if (!needle) return true;
  return source.searchFields(row).some((value) => matchesValue(value, needle));
}

/** The reference a picked row becomes; documents and photos carry their size and type. */
export function referenceFor(source: SourceDefinition, row: Row): Reference {
  const reference: Reference = {
    referenceType: source.referenceType,
    referenceId: rowId(row),
    fileName: source.pickedName(row) || source.label
  };
  if (source.file) {
    const size = source.file.size(row);
    const type = source.file.type(row);
    if (size !== null) reference.fileSize = size;
    if (type) reference.contentType = type;
  }
  return reference;
}

/** The pair that identifies a picked record. */
export function referenceKey(reference: Pick<Reference, 'referenceType' | 'referenceId'>): string {
  return `${reference.referenceType}:${reference.referenceId}`;
}

/** "Failed to load documents". */
export function loadFailedText(source: SourceDefinition): string {
  return `Failed to load ${source.label.toLowerCase()}`;
}
