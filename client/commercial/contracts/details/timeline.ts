// The contract's timeline: what each event is called, the line under it, and the entries the page
// adds at once for its own changes (the service writes the real ones).

import type { TimelineEvent } from '$commercial/contracts/types';

const LABELS: Record<string, string> = {
  'contract.schedule.updated': 'Schedule updated',
  'contract.dates.updated': 'Dates updated',
  'contract.details.updated': 'Contract details updated',
  'contract.attachment.created': 'Attachment added',
  'contract.attachment.deleted': 'Attachment removed',
  'contract.settings.updated': 'Settings updated',
  'contract.policy.updated': 'Access policy updated',
  'contract.progressclaim.compliance.verified': 'Compliance document verified',
  'contract.progressclaim.compliance.unverified': 'Compliance document unverified'
};

/** The event's label; a type without one shows as it is. */
export const eventLabel = (eventType: string) => (Object.hasOwn(LABELS, eventType) ? LABELS[eventType] : eventType);

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

/** A short detail from the payload: the file's name, the number of schedule lines, creation. */
export function eventDetail(event: Pick<TimelineEvent, 'eventType' | 'payload'>): string {
  const payload = event.payload ?? {};
  const fileName = text(payload.fileName);
  if (fileName) return fileName;
  if (event.eventType === 'contract.schedule.updated' && typeof payload.itemCount === 'number') {
    return payload.itemCount === 1 ? '1 line' : `${payload.itemCount} lines`;
  }
  if (payload.action === 'created') return 'Contract created';
  return '';
}

export interface Performer {
  name: string;
  email: string;
}

let sequence = 0;

/** An entry for a change the page just made, shown until the page's data is read again. */
export function localEvent(
  eventType: string,
  payload: Record<string, unknown>,
  performer: Performer,
  now: Date = new Date()
): TimelineEvent {
  sequence += 1;
  return {
    id: `local_${now.getTime()}_${sequence}`,
    eventType,
    payload,
    dateCreated: now.toISOString(),
    performedBy: { name: performer.name, email: performer.email }
  };
}

/** The timeline with the new entry on top. */
export const withEvent = (timeline: readonly TimelineEvent[], event: TimelineEvent): TimelineEvent[] => [event, ...timeline];
