import { describe, expect, it } from 'vitest';
import { eventDetail, eventLabel, localEvent, withEvent } from './timeline';
import { createdNotice } from './notice';

describe('the contract timeline', () => {
  it.each([
    ['contract.schedule.updated', 'Schedule updated'],
    ['contract.dates.updated', 'Dates updated'],
    ['contract.details.updated', 'Contract details updated'],
    ['contract.attachment.created', 'Attachment added'],
    ['contract.attachment.deleted', 'Attachment removed'],
    ['contract.settings.updated', 'Settings updated'],
    ['contract.policy.updated', 'Access policy updated'],
    ['contract.progressclaim.compliance.verified', 'Compliance document verified'],
    ['contract.progressclaim.compliance.unverified', 'Compliance document unverified'],
    ['contract.something.new', 'contract.something.new'],
    ['toString', 'toString']
  ])('%s reads %s', (type, label) => {
    expect(eventLabel(type)).toBe(label);
  });

  it.each([
    [{ eventType: 'contract.attachment.created', payload: { fileName: 'plan.pdf' } }, 'plan.pdf'],
    [{ eventType: 'contract.schedule.updated', payload: { itemCount: 1 } }, '1 line'],
    [{ eventType: 'contract.schedule.updated', payload: { itemCount: 4 } }, '4 lines'],
    [{ eventType: 'contract.details.updated', payload: { action: 'created' } }, 'Contract created'],
    [{ eventType: 'contract.details.updated', payload: null }, '']
  ])('details %j as %j', (event, detail) => {
    expect(eventDetail(event)).toBe(detail);
  });

  it('puts a local change on top with the current user', () => {
    const older = localEvent('contract.schedule.updated', {}, { name: 'A', email: 'a@x.test' }, new Date('2026-03-01T00:00:00Z'));
    const newer = localEvent('contract.attachment.created', { fileName: 'f.pdf' }, { name: 'Olivia Chen', email: 'olivia@x.test' });
    const timeline = withEvent([older], newer);
    expect(timeline[0]).toMatchObject({ eventType: 'contract.attachment.created', performedBy: { name: 'Olivia Chen', email: 'olivia@x.test' } });
    expect(timeline[1]).toBe(older);
    expect(newer.id).not.toBe(older.id);
  });
});

describe('the created notice', () => {
  it('is said for ?success=created and the query leaves the address', () => {
    const notice = createdNotice(new URL('https://x.test/o/p/contracts/c/contractdetails?success=created&tab=1'));
    expect(notice?.message).toBe('Contract created successfully');
    expect(`${notice?.cleaned.pathname}${notice?.cleaned.search}`).toBe('/o/p/contracts/c/contractdetails?tab=1');
  });

  it.each(['', '?success=updated', '?other=created'])('is not said for %j', (query) => {
    expect(createdNotice(new URL(`https://x.test/a${query}`))).toBeNull();
  });
});
