import { afterEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));

const { instanceDecisionSender, templatesPath } = await import('./api');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const WORKFLOW = { id: 'w1', status: 'active', steps: [], totalSteps: 0, currentStep: null, userActiveStepId: null, userCanAct: false, activities: [] };

afterEach(() => vi.clearAllMocks());

describe('the generic decision sender', () => {
  const send = instanceDecisionSender('o1', 'p 1', 'w1');

  it.each([
    ['a rejection without a revert step sends none', { action: 'rejected', stepId: 's2', comments: 'No' }, { action: 'rejected', stepId: 's2', comments: 'No' }],
    ['a rejection with one sends it', { action: 'rejected', stepId: 's2', comments: 'No', revertToStep: 1 }, { action: 'rejected', stepId: 's2', comments: 'No', revertToStep: 1 }],
    ['an approval never sends one', { action: 'approved', stepId: 's2', comments: '', revertToStep: 1 }, { action: 'approved', stepId: 's2', comments: '' }]
  ] as const)('%s', async (_, decision, body) => {
    apiFetch.mockResolvedValue(json({ success: true, workflow: WORKFLOW }));
    await expect(send(decision)).resolves.toEqual(WORKFLOW);
    const [path, init] = apiFetch.mock.calls[0];
    expect(path).toBe('/api/project/o1/p%201/workflows/instances/w1/decision');
    expect(init?.method).toBe('POST');
    expect(JSON.parse(String(init?.body))).toEqual(body);
  });

  it('throws the service’s words when refused, and nothing of its own without them', async () => {
    apiFetch.mockResolvedValueOnce(json({ success: false, message: 'This workflow is no longer active' }, 409));
    await expect(send({ action: 'approved', stepId: 's1', comments: '' })).rejects.toThrow('This workflow is no longer active');
    apiFetch.mockResolvedValueOnce(new Response('gateway down', { status: 502 }));
    await expect(send({ action: 'approved', stepId: 's1', comments: '' })).rejects.toMatchObject({ message: '', status: 502 });
  });
});

it('asks for the templates of a project and type', () => {
  expect(templatesPath({ organisationId: 'o1', projectId: 'p1', templateType: 'variation' })).toBe(
    '/api/workflows/templates?organisationId=o1&projectId=p1&templateType=variation'
  );
  expect(templatesPath({ organisationId: 'o1' })).toBe('/api/workflows/templates?organisationId=o1');
});
