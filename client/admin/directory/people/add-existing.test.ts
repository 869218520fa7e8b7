import { describe, expect, it } from 'vitest';
import { addOutcome } from './add-existing';

describe('the answer to adding existing people', () => {
  it.each([
    ['one added', { ok: true, status: 200, body: { type: 'success', message: 'ignored' } }, 1, { kind: 'success', text: 'User added to project successfully' }],
    ['several added', { ok: true, status: 200, body: { type: 'success' } }, 3, { kind: 'success', text: 'Users added to project successfully' }],
    ['news', { ok: true, status: 200, body: { type: 'info', message: 'Ada is already on the project' } }, 1, { kind: 'info', text: 'Ada is already on the project' }],
    ['a refusal', { ok: false, status: 403, body: { type: 'error', message: 'Not allowed' } }, 2, { kind: 'error', text: 'Not allowed' }],
    ['an unknown type', { ok: true, status: 200, body: { type: 'warning' } }, 2, { kind: 'error', text: 'Failed to add user(s) to project' }],
    ['no body', { ok: false, status: 502, body: null }, 1, { kind: 'error', text: 'Failed to add user(s) to project' }]
  ])('%s', (_, reply, count, outcome) => {
    expect(addOutcome(reply, count)).toEqual(outcome);
  });
});
