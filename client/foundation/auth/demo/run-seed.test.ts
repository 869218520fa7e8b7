import { describe, expect, it, vi } from 'vitest';
import { readSeedReply } from './run-seed';

function streamOf(chunks: string[], status = 200): Response {
  const encoder = new TextEncoder();
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(encoder.encode(chunk));
      controller.close();
    }
  });
  return new Response(body, { status, headers: { 'Content-Type': 'text/event-stream' } });
}

describe('readSeedReply', () => {
  it('follows a stream split mid-line to its done line', async () => {
    const steps = vi.fn();
    const outcome = await readSeedReply(
      streamOf(['data: {"step":1,"status":"started"}\n', 'data: {"step":1,"st', 'atus":"completed"}\ndata: oops\n', 'data: {"status":"done","organisationId":"o","projectId":"p"}\n']),
      steps
    );
    expect(steps.mock.calls.map(([event]) => event.status)).toEqual(['started', 'completed']);
    expect(outcome).toEqual({ kind: 'ready', organisationId: 'o', projectId: 'p', existing: false });
  });

  it.each([
    ['an error line', streamOf(['data: {"status":"error","message":"Seed failed"}\n']), { kind: 'error', message: 'Seed failed' }],
    ['a stream that stops early', streamOf(['data: {"step":1,"status":"started"}\n']), { kind: 'error', message: 'Connection lost. Please try again.' }],
    ['a stream without a body', new Response(null, { status: 200 }), { kind: 'error', message: 'No response stream' }],
    [
      'an existing demo',
      Response.json({ success: true, existing: true, organisationId: 'o1', projectId: 'p1' }),
      { kind: 'ready', organisationId: 'o1', projectId: 'p1', existing: true }
    ],
    ['a JSON refusal', Response.json({ success: false, error: 'Not allowed' }, { status: 403 }), { kind: 'error', message: 'Not allowed' }]
  ])('reports %s', async (_, response, outcome) => {
    expect(await readSeedReply(response, () => {})).toEqual(outcome);
  });
});
