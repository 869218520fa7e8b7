// Reads the sample-project set-up's reply: a JSON answer (an existing demo, or a refusal) or a
// stream of progress lines that ends in `done` or `error`.

import { errorText } from '$foundation/api/messages';
import { createSeedStreamParser, type SeedEvent } from './seed-stream';

export const CONNECTION_LOST = 'Connection lost. Please try again.';
export const NO_STREAM = 'No response stream';
export const SEED_FAILED = 'Something went wrong';

export type SeedOutcome =
  | { kind: 'ready'; organisationId: string; projectId: string; existing: boolean }
  | { kind: 'error'; message: string };

function isJson(response: Response): boolean {
  return (response.headers.get('Content-Type') ?? '').toLowerCase().includes('application/json');
}

async function jsonOutcome(response: Response): Promise<SeedOutcome> {
  let body: Record<string, unknown> | null = null;
  try {
    body = (await response.json()) as Record<string, unknown>;
  } catch {
    body = null;
  }
  if (response.ok && body?.existing === true) {
    return { kind: 'ready', organisationId: String(body.organisationId ?? ''), projectId: String(body.projectId ?? ''), existing: true };
  }
  return { kind: 'error', message: errorText(body, SEED_FAILED, 'error') };
}

/** Follows the reply to its end; `onStep` sees each step event as it arrives. */
export async function readSeedReply(response: Response, onStep: (event: Extract<SeedEvent, { kind: 'step' }>) => void): Promise<SeedOutcome> {
  if (!response.ok || isJson(response)) return jsonOutcome(response);
  if (!response.body) return { kind: 'error', message: NO_STREAM };
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  const parser = createSeedStreamParser();
  const outcomeOf = (events: SeedEvent[]): SeedOutcome | null => {
    for (const event of events) {
      if (event.kind === 'step') onStep(event);
      else if (event.kind === 'done') return { kind: 'ready', organisationId: event.organisationId, projectId: event.projectId, existing: false };
      else return { kind: 'error', message: event.message };
    }
    return null;
  };
  try {
    for (;;) {
      const { value, done } = await reader.read();
      const outcome = done
        ? outcomeOf(parser.push(decoder.decode()).concat(parser.end()))
        : outcomeOf(parser.push(decoder.decode(value, { stream: true })));
      if (outcome) return outcome;
      if (done) return { kind: 'error', message: CONNECTION_LOST };
    }
  } finally {
    void reader.cancel().catch(() => {});
  }
}
