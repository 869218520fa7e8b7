// The kinds of record an attachment can point at, with the label the list shows and the key of
// the attach dialog's source that lists them.

export const REFERENCE_TYPES = [
  { type: 'document', label: 'Document', sourceKey: 'documents' },
  { type: 'whiteboard', label: 'Whiteboard', sourceKey: 'whiteboards' },
  { type: 'contract', label: 'Contract', sourceKey: 'contracts' },
  { type: 'meeting', label: 'Meeting', sourceKey: 'meetings' },
  { type: 'observation', label: 'Observation', sourceKey: 'observations' },
  { type: 'mail', label: 'Mail', sourceKey: 'mail' },
  { type: 'submittal', label: 'Submittal', sourceKey: 'submittals' },
  { type: 'incident', label: 'Incident', sourceKey: 'incidents' },
  { type: 'inspection', label: 'Inspection', sourceKey: 'inspections' },
  { type: 'permit', label: 'Permit', sourceKey: 'permits' },
  { type: 'method_statement', label: 'Method Statement', sourceKey: 'method-statements' },
  { type: 'induction', label: 'Induction', sourceKey: 'inductions' },
  { type: 'sds', label: 'Safety Data Sheet', sourceKey: 'sds' },
  { type: 'equipment', label: 'Equipment', sourceKey: 'equipment' },
  { type: 'booking', label: 'Booking', sourceKey: 'bookings' },
  { type: 'site_message', label: 'Site Message', sourceKey: 'site-messages' },
  { type: 'site_diary', label: 'Site Diary', sourceKey: 'site-diary' },
  { type: 'project-photo', label: 'Photo', sourceKey: 'photos' },
  { type: 'procurement', label: 'Procurement', sourceKey: 'procurement' }
] as const;

export type ReferenceType = (typeof REFERENCE_TYPES)[number]['type'];
export type SourceKey = (typeof REFERENCE_TYPES)[number]['sourceKey'];

/** What an attachment that is an uploaded file carries as its type. */
export const FILE_TYPE = 'file';

const byType = new Map<string, (typeof REFERENCE_TYPES)[number]>(REFERENCE_TYPES.map((entry) => [entry.type, entry]));
const bySource = new Map<string, (typeof REFERENCE_TYPES)[number]>(REFERENCE_TYPES.map((entry) => [entry.sourceKey, entry]));

export function isReferenceType(value: string): value is ReferenceType {
  return byType.has(value);
}

export function isSourceKey(value: string): value is SourceKey {
  return bySource.has(value);
}

/** The label the list shows; a type this client does not know shows as its own text. */
export function referenceTypeLabel(type: string): string {
  return byType.get(type)?.label ?? type;
}

export function sourceKeyOf(type: ReferenceType): SourceKey {
  return byType.get(type)!.sourceKey;
}

export function referenceTypeOf(source: SourceKey): ReferenceType {
  return bySource.get(source)!.type;
}
