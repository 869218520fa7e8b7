// The sample-project set-up answers with a stream of `data: {json}` lines. Chunks split lines
// anywhere, so the unfinished tail of one chunk waits for the next.

export type SeedEvent =
  | { kind: 'step'; step: number; status: 'started' | 'completed' }
  | { kind: 'done'; organisationId: string; projectId: string }
  | { kind: 'error'; message: string };

const DATA_PREFIX = 'data: ';

function toEvent(value: unknown): SeedEvent | null {
  if (!value || typeof value !== 'object') return null;
  const record = value as Record<string, unknown>;
  if (record.status === 'done') {
    return { kind: 'done', organisationId: String(record.organisationId ?? ''), projectId: String(record.projectId ?? '') };
  }
  if (record.status === 'error') {
    const message = typeof record.message === 'string' && record.message.trim() ? record.message : 'Something went wrong';
    return { kind: 'error', message };
  }
  if ((record.status === 'started' || record.status === 'completed') && Number.isInteger(record.step)) {
    return { kind: 'step', step: record.step as number, status: record.status };
  }
  return null;
}

function parseLine(line: string): SeedEvent | null {
  const trimmed = line.endsWith('\r') ? line.slice(0, -1) : line;
  if (!trimmed.startsWith(DATA_PREFIX)) return null;
  try {
    return toEvent(JSON.parse(trimmed.slice(DATA_PREFIX.length)));
  } catch {
    return null;
  }
}

export interface SeedStreamParser {
  /** The events completed by this chunk. */
  push(chunk: string): SeedEvent[];
  /** The events of a last line that came without its line break. */
  end(): SeedEvent[];
}

export function createSeedStreamParser(): SeedStreamParser {
  let pending = '';
  return {
    push(chunk) {
      const lines = (pending + chunk).split('\n');
      pending = lines.pop() ?? '';
      return lines.map(parseLine).filter((event): event is SeedEvent => event !== null);
    },
    end() {
      const last = pending;
      pending = '';
      const event = parseLine(last);
      return event ? [event] : [];
    }
  };
}

export const SEED_STEPS = [
  'Creating your organisation',
  'Configuring your team',
  'Setting up project tools',
  'Creating your project',
  'Inviting subcontractors',
  'Building document register',
  'Generating correspondence',
  'Setting up contracts',
  'Processing progress claims',
  'Configuring approval workflows',
  'Preparing project budget',
  'Setting up project modules',
  'Building reports',
  'Finalising your workspace'
] as const;

export type StepStatus = 'pending' | 'running' | 'completed' | 'failed';

export function initialSteps(): StepStatus[] {
  return SEED_STEPS.map(() => 'pending');
}

/** The steps after one step event (steps count from 1). */
export function applyStepEvent(steps: StepStatus[], step: number, status: 'started' | 'completed'): StepStatus[] {
  if (step < 1 || step > steps.length) return steps;
  const next = steps.slice();
  next[step - 1] = status === 'started' ? 'running' : 'completed';
  return next;
}

export function failRunningSteps(steps: StepStatus[]): StepStatus[] {
  return steps.map((status) => (status === 'running' ? 'failed' : status));
}

export function progressPercent(steps: StepStatus[]): number {
  const completed = steps.filter((status) => status === 'completed').length;
  return Math.round((completed / SEED_STEPS.length) * 100);
}
