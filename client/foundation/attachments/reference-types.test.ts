import { describe, expect, it } from 'vitest';
import { referenceIcon } from './reference-icons';
import { REFERENCE_TYPES, referenceTypeLabel, referenceTypeOf, sourceKeyOf } from './reference-types';

describe('reference types', () => {
  it.each([
    ['document', 'Document', 'documents'],
    ['whiteboard', 'Whiteboard', 'whiteboards'],
    ['contract', 'Contract', 'contracts'],
    ['meeting', 'Meeting', 'meetings'],
    ['observation', 'Observation', 'observations'],
    ['mail', 'Mail', 'mail'],
    ['submittal', 'Submittal', 'submittals'],
    ['incident', 'Incident', 'incidents'],
    ['inspection', 'Inspection', 'inspections'],
    ['permit', 'Permit', 'permits'],
    ['method_statement', 'Method Statement', 'method-statements'],
    ['induction', 'Induction', 'inductions'],
    ['sds', 'Safety Data Sheet', 'sds'],
    ['equipment', 'Equipment', 'equipment'],
    ['booking', 'Booking', 'bookings'],
    ['site_message', 'Site Message', 'site-messages'],
    ['site_diary', 'Site Diary', 'site-diary'],
    ['project-photo', 'Photo', 'photos'],
    ['procurement', 'Procurement', 'procurement']
  ] as const)('%s reads "%s" and is listed by the %s source', (type, label, source) => {
    expect(referenceTypeLabel(type)).toBe(label);
    expect(sourceKeyOf(type)).toBe(source);
    expect(referenceTypeOf(source)).toBe(type);
  });

  it('has nineteen types', () => {
    expect(REFERENCE_TYPES).toHaveLength(19);
  });

  it('shows a type it does not know as its own text with the document icon', () => {
    expect(referenceTypeLabel('drawing_set')).toBe('drawing_set');
    expect(referenceIcon('drawing_set')).toBe(referenceIcon('document'));
    expect(referenceIcon('contract')).not.toBe(referenceIcon('document'));
  });
});
