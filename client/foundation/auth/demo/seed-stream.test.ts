import { describe, expect, it } from 'vitest';
import { applyStepEvent, createSeedStreamParser, failRunningSteps, initialSteps, progressPercent } from './seed-stream';

describe('createSeedStreamParser', () => {
  it('keeps a data line split across chunks until it is whole, and skips lines that are not JSON', () => {
    const parser = createSeedStreamParser();
    expect(parser.push('data: {"step":1,"status":"started"}\n\ndata: {"step":1,"sta')).toEqual([
      { kind: 'step', step: 1, status: 'started' }
    ]);
    expect(parser.push('tus":"completed"}\ndata: not json\n: keep-alive\nevent: x\n')).toEqual([
      { kind: 'step', step: 1, status: 'completed' }
    ]);
    expect(parser.push('data: {"status":"done","organisationId":"o1","projectId":"p1"}')).toEqual([]);
    expect(parser.end()).toEqual([{ kind: 'done', organisationId: 'o1', projectId: 'p1' }]);
  });

  it('reads CRLF lines and an error without a message', () => {
    const parser = createSeedStreamParser();
    expect(parser.push('data: {"status":"error","message":"Seed failed"}\r\ndata: {"status":"error"}\r\n')).toEqual([
      { kind: 'error', message: 'Seed failed' },
      { kind: 'error', message: 'Something went wrong' }
    ]);
  });
});

describe('step state', () => {
  it('runs, completes and fails steps and counts progress over fourteen', () => {
    let steps = initialSteps();
    steps = applyStepEvent(steps, 1, 'completed');
    steps = applyStepEvent(steps, 2, 'started');
    steps = applyStepEvent(steps, 15, 'started');
    expect(steps.slice(0, 3)).toEqual(['completed', 'running', 'pending']);
    expect(progressPercent(steps)).toBe(7);
    expect(failRunningSteps(steps).slice(0, 3)).toEqual(['completed', 'failed', 'pending']);
    expect(progressPercent(steps.map(() => 'completed'))).toBe(100);
  });
});
