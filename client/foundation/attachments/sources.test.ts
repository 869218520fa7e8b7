import { describe, expect, it } from 'vitest';
import {
  SOURCES,
  loadFailedText,
  matchesSearch,
  orderSources,
  readSourceReply,
  referenceFor,
  sourceDefinition,
  type Row,
  type SourceDefinition
} from './sources';

function source(key: string): SourceDefinition {
  const found = sourceDefinition(key);
  if (!found) throw new Error(`no source ${key}`);
  return found;
}

/** The rows of a reply, with their derived fields. */
const rows = (key: string, body: unknown) => readSourceReply(source(key), body).items;
const picked = (key: string, row: Row) => referenceFor(source(key), rows(key, replyOf(key, [row]))[0]).fileName;

/** A reply of the shape the source reads. */
function replyOf(key: string, list: Row[]): Record<string, unknown> {
  if (key === 'contracts') return { contractsData: { data: list } };
  if (key === 'documents') return { documents: { data: list } };
  const field = ({ mail: 'items', photos: 'photos', procurement: 'packages' } as Record<string, string>)[key] ?? 'data';
  return { [field]: list };
}

describe('source paths', () => {
  it.each([
    ['documents', '/api/project/o1/p1/documents/register'],
    ['whiteboards', '/api/whiteboard/o1/project/p1'],
    ['contracts', '/api/project/o1/p1/contracts/register'],
    ['meetings', '/api/meetings/o1/p1'],
    ['observations', '/api/observations/o1/p1'],
    ['mail', '/api/project/o1/p1/mail/inbox'],
    ['submittals', '/api/submittals/o1/p1'],
    ['incidents', '/api/incidents/o1/p1'],
    ['inspections', '/api/inspections/o1/p1/inspections'],
    ['permits', '/api/permits/o1/p1'],
    ['method-statements', '/api/method-statements/o1/p1'],
    ['inductions', '/api/inductions/o1/p1'],
    ['sds', '/api/sds/o1/p1'],
    ['equipment', '/api/equipment/o1/p1'],
    ['site-diary', '/api/sitediary/o1/p1'],
    ['site-messages', '/api/site-messages/o1/p1'],
    ['bookings', '/api/bookings/o1/p1'],
    ['photos', '/api/project/o1/p1/photos'],
    ['procurement', '/api/procurement/packages?organisationId=o1&projectId=p1']
  ])('%s lists from %s', (key, path) => {
    expect(source(key).path('o1', 'p1')).toBe(path);
  });

  it('covers every reference type once', () => {
    expect(new Set(SOURCES.map((entry) => entry.referenceType)).size).toBe(19);
  });

  it('asks for the album inside the photos', () => {
    expect(source('photos').path('o1', 'p1', 'al 1')).toBe('/api/project/o1/p1/photos?album=al+1');
  });
});

describe('reading replies', () => {
  it('takes documents from documents.data, else data, and keeps every revision', () => {
    const reply = { success: true, documents: { data: [{ id: 'd2' }] }, allDocuments: [{ id: 'd1' }, { id: 'd2' }] };
    const list = readSourceReply(source('documents'), reply);
    expect(list.items.map((row) => row.id)).toEqual(['d2']);
    expect(list.allItems?.map((row) => row.id)).toEqual(['d1', 'd2']);
    expect(rows('documents', { data: [{ id: 'd9' }] }).map((row) => row.id)).toEqual(['d9']);
  });

  it('takes mail from items, else data; contracts from contractsData.data', () => {
    expect(rows('mail', { items: [{ id: 'm1' }], data: [{ id: 'm2' }] }).map((row) => row.id)).toEqual(['m1']);
    expect(rows('mail', { data: [{ id: 'm2' }] }).map((row) => row.id)).toEqual(['m2']);
    expect(rows('contracts', { contractsData: { data: [{ id: 'c1' }] } }).map((row) => row.id)).toEqual(['c1']);
    expect(rows('contracts', { data: [{ id: 'c1' }] })).toEqual([]);
  });

  it('keeps the albums and breadcrumbs of the photos', () => {
    const list = readSourceReply(source('photos'), {
      photos: [{ id: 'ph1' }],
      albums: [{ id: 'al1', name: 'Level 1' }, { name: 'no id' }],
      breadcrumbs: [{ id: 'al0', name: 'Site' }]
    });
    expect(list.albums).toEqual([{ id: 'al1', name: 'Level 1' }]);
    expect(list.breadcrumbs).toEqual([{ id: 'al0', name: 'Site' }]);
  });

  it('lists nothing for a module that is not there yet, even when the reply carries rows', () => {
    const list = readSourceReply(source('meetings'), { success: true, data: [{ id: 'x' }], available: false });
    expect(list).toMatchObject({ available: false, items: [] });
  });

  it('skips rows without an id and survives odd replies', () => {
    expect(rows('whiteboards', { data: [{ name: 'no id' }, null, 'text', { id: 7, name: 'Seven' }] })).toEqual([
      { id: 7, name: 'Seven' }
    ]);
    expect(rows('whiteboards', null)).toEqual([]);
    expect(rows('whiteboards', { data: 'nope' })).toEqual([]);
  });
});

describe('derived fields', () => {
  it('names contract types and statuses from their objects, else the raw value', () => {
    const [withObjects, raw] = rows('contracts', {
      contractsData: {
        data: [
          { id: 'c1', contractType: { name: 'Head contract' }, contractStatus: { name: 'Active' } },
          { id: 'c2', contractType: 'subcontract', contractStatus: 'draft' }
        ]
      }
    });
    expect(withObjects).toMatchObject({ contractTypeName: 'Head contract', contractStatusName: 'Active' });
    expect(raw).toMatchObject({ contractTypeName: 'subcontract', contractStatusName: 'draft' });
  });

  it('names the mail sender from first and last name, trimmed, and the type from type.name', () => {
    const [mail, noSender] = rows('mail', {
      items: [
        { id: 'm1', fromUser: { firstName: ' Ann ', lastName: 'Lee' }, type: { name: 'RFI' } },
        { id: 'm2', fromUser: { firstName: 'Bo' } }
      ]
    });
    expect(mail).toMatchObject({ senderName: 'Ann Lee', typeName: 'RFI' });
    expect(noSender).toMatchObject({ senderName: 'Bo', typeName: '' });
  });

  it('names inducted workers and joins make and model', () => {
    expect(rows('inductions', { data: [{ id: 'i1', workerFirstName: 'Kim', workerLastName: 'Ng' }] })[0].workerName).toBe('Kim Ng');
    expect(rows('equipment', { data: [{ id: 'e1', make: 'CAT', model: '320' }] })[0].makeModel).toBe('CAT 320');
    expect(rows('equipment', { data: [{ id: 'e2', model: '320' }] })[0].makeModel).toBe('320');
  });
});

describe('search', () => {
  const documents = source('documents');

  it.each([
    ['the name, in any case', 'site PLAN', true],
    ['the number', 'a-101', true],
    ['the revision', 'c', true],
    ['a field that is not searched', 'approved', false],
    ['blank text matches all', '   ', true]
  ])('finds a document by %s', (_, query, found) => {
    const row = { id: 'd1', documentName: 'Site plan', documentNumber: 'A-101', revision: 'C', status: 'approved' };
    expect(matchesSearch(documents, row, query)).toBe(found);
  });

  it('never matches a missing field', () => {
    // "null" and "undefined" are what a careless join of missing fields would contain.
    expect(matchesSearch(documents, { id: 'd1' }, 'null')).toBe(false);
    expect(matchesSearch(documents, { id: 'd1' }, 'undefined')).toBe(false);
  });

  it('searches numbers, derived fields and lists of tags', () => {
    expect(matchesSearch(source('procurement'), { id: 'k1', packageNumber: 12 }, '12')).toBe(true);
    const [mail] = rows('mail', { items: [{ id: 'm1', fromUser: { firstName: 'Ann', lastName: 'Lee' } }] });
    expect(matchesSearch(source('mail'), mail, 'ann lee')).toBe(true);
    expect(matchesSearch(source('photos'), { id: 'ph1', tags: ['slab', 'pour'] }, 'pour')).toBe(true);
  });
});

describe('picked names', () => {
  it.each([
    ['documents', { id: 'x', documentName: 'Site plan', fileName: 'plan.pdf' }, 'Site plan'],
    ['documents', { id: 'x', fileName: 'plan.pdf' }, 'plan.pdf'],
    ['whiteboards', { id: 'x', name: 'Level 3 layout' }, 'Whiteboard: Level 3 layout'],
    ['contracts', { id: 'x', contractNumber: 'HC-01', contractName: 'Main works' }, 'HC-01 — Main works'],
    ['meetings', { id: 'x', typeName: 'Site meeting', meetingNumber: 3, title: 'Pour' }, 'Site meeting #3 — Pour'],
    ['meetings', { id: 'x', meetingNumber: 3, title: 'Pour' }, 'Meeting #3 — Pour'],
    ['observations', { id: 'x', observationNumber: 7, description: 'Loose rail' }, 'Observation #7 — Loose rail'],
    ['mail', { id: 'x', mailNumber: 'RFI-004', subject: 'Slab level' }, 'Mail #RFI-004 — Slab level'],
    ['submittals', { id: 'x', submittalNumber: 'SUB-2', revision: 'B', title: 'Shop drawings' }, 'SUB-2 Rev B — Shop drawings'],
    ['incidents', { id: 'x', incidentNumber: 4, description: 'Fall' }, 'Incident #4 — Fall'],
    [
      'inspections',
      { id: 'x', planName: 'ITP 1', templateName: 'Formwork', locationBreadcrumb: 'L3 / Zone A' },
      'Inspection: ITP 1 — Formwork (L3 / Zone A)'
    ],
    ['permits', { id: 'x', permitNumber: 'PTW-9', workDescription: 'Hot work', permitTypeName: 'Hot' }, 'Permit PTW-9 — Hot work'],
    ['permits', { id: 'x', permitNumber: 'PTW-9', permitTypeName: 'Hot work permit' }, 'Permit PTW-9 — Hot work permit'],
    ['method-statements', { id: 'x', swmsNumber: 'S-1', activityName: 'Crane lift' }, 'SWMS S-1 — Crane lift'],
    ['inductions', { id: 'x', inductionNumber: 12, workerFirstName: 'Kim', workerLastName: 'Ng' }, 'Induction #12 — Kim Ng'],
    ['sds', { id: 'x', productName: 'Diesel', manufacturer: 'Fuelco' }, 'SDS: Diesel (Fuelco)'],
    ['equipment', { id: 'x', make: 'CAT', model: '320', registrationNumber: 'XYZ123' }, 'Equipment: CAT 320 (XYZ123)'],
    ['equipment', { id: 'x', make: 'CAT', model: '320', categoryName: 'Excavator' }, 'Equipment: CAT 320 (Excavator)'],
    ['site-diary', { id: 'x', entryDate: '2026-03-04', submitterName: 'Jo' }, 'Site Diary: 4 Mar 2026 — Jo'],
    ['site-messages', { id: 'x', messageNumber: 'SM-007', title: 'Road closure' }, 'Site Message #SM-007 — Road closure'],
    ['bookings', { id: 'x', bookingNumber: 'BK-3', title: 'Crane' }, 'Booking BK-3 — Crane'],
    ['photos', { id: 'x', fileName: 'IMG_1.jpg', originalFileName: 'orig.jpg' }, 'IMG_1.jpg'],
    ['photos', { id: 'x', originalFileName: 'orig.jpg' }, 'orig.jpg'],
    ['procurement', { id: 'x', packageNumber: 12, packageTitle: 'Steel' }, 'PKG-012 — Steel'],
    ['procurement', { id: 'x', packageNumber: '1234', packageTitle: 'Glass' }, 'PKG-1234 — Glass'],
    ['observations', { id: 'x', description: 'No number' }, 'Observation — No number']
  ] as [string, Row, string][])('%s: %o reads "%s"', (key, row, name) => {
    expect(picked(key, row)).toBe(name);
  });
});

describe('references made from picks', () => {
  it('carries size and type for documents and photos only', () => {
    const document = rows('documents', { data: [{ id: 'd1', documentName: 'Plan', fileSize: 2048, contentType: 'application/pdf' }] })[0];
    expect(referenceFor(source('documents'), document)).toEqual({
      referenceType: 'document',
      referenceId: 'd1',
      fileName: 'Plan',
      fileSize: 2048,
      contentType: 'application/pdf'
    });
    const photo = rows('photos', { photos: [{ id: 7, fileName: 'a.jpg', size: 10, mimeType: 'image/jpeg' }] })[0];
    expect(referenceFor(source('photos'), photo)).toEqual({
      referenceType: 'project-photo',
      referenceId: '7',
      fileName: 'a.jpg',
      fileSize: 10,
      contentType: 'image/jpeg'
    });
    const board = rows('whiteboards', { data: [{ id: 'w1', name: 'B', fileSize: 5 }] })[0];
    expect(referenceFor(source('whiteboards'), board)).toEqual({ referenceType: 'whiteboard', referenceId: 'w1', fileName: 'Whiteboard: B' });
  });

  it('names a failed load in lower case', () => {
    expect(loadFailedText(source('method-statements'))).toBe('Failed to load method statements');
  });
});

describe('source order', () => {
  it.each([
    [['documents', 'whiteboards', 'upload'], ['upload', 'documents', 'whiteboards']],
    [['documents', 'nonsense', 'documents'], ['documents']],
    [['upload'], ['upload']],
    [[], []]
  ])('%o is shown as %o', (enabled, order) => {
    expect(orderSources(enabled)).toEqual(order);
  });
});
