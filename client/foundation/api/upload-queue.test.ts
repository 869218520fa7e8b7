// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { StoredFile } from './storage';
import { UploadQueue, type UploadPlan } from './upload-queue.svelte';
import type { UploadSender } from './upload-transport';

const scope = { projectId: 'p1', organisationId: 'o1' };
const files = [new File(['aa'], 'one.pdf', { type: 'application/pdf' }), new File(['bbb'], 'two.png', { type: 'image/png' })];

function stored(name: string): StoredFile {
  return { key: `k/${name}`, name, size: 1, type: 'x', documentId: `doc-${name}` };
}

function plan(attach: UploadPlan<{ id: string }>['attach']): UploadPlan<{ id: string }> {
  return { scope, keyFor: (file) => `contracts/c1/${file.name}`, attach };
}

function queueWith(send: UploadSender) {
  const success = vi.fn();
  const error = vi.fn();
  return { queue: new UploadQueue<{ id: string }>({ send, success, error }), success, error };
}

describe('UploadQueue', () => {
  it('shows a row per file at once, then uploads them one after another', async () => {
    const order: string[] = [];
    let queue!: UploadQueue<{ id: string }>;
    const send = vi.fn(async (path: string, _form: FormData, onProgress: (p: number) => void) => {
      // Every file has its row before the first upload goes out.
      expect(queue.rows.map((row) => row.name)).toEqual(['one.pdf', 'two.png']);
      expect(queue.busy).toBe(true);
      onProgress(40);
      const name = new URL(path, 'https://x').searchParams.get('key')!.split('/').pop()!;
      order.push(`send ${name}`);
      return stored(name);
    });
    const attach = vi.fn(async (file: StoredFile) => {
      order.push(`attach ${file.documentId}`);
      return Response.json({ success: true, attachment: { id: `att-${file.name}` } });
    });
    const tracked = queueWith(send);
    queue = tracked.queue;

    await queue.upload(files, plan(attach));

    expect(order).toEqual(['send one.pdf', 'attach doc-one.pdf', 'send two.png', 'attach doc-two.png']);
    expect(send.mock.calls[0][0]).toBe('/api/files/storage?key=contracts%2Fc1%2Fone.pdf&contentType=application%2Fpdf&projectId=p1&organisationId=o1');
    expect(queue.rows.map(({ status, progress, attachment }) => ({ status, progress, attachment }))).toEqual([
      { status: 'success', progress: 100, attachment: { id: 'att-one.pdf' } },
      { status: 'success', progress: 100, attachment: { id: 'att-two.png' } }
    ]);
    expect(tracked.success.mock.calls).toEqual([['Uploaded one.pdf'], ['Uploaded two.png']]);
    expect(queue.busy).toBe(false);
  });

  it('marks a failed file and still uploads the rest', async () => {
    const send = vi.fn()
      .mockRejectedValueOnce(new Error('Storage limit exceeded'))
      .mockResolvedValueOnce(stored('two.png'));
    const { queue, error, success } = queueWith(send);
    await queue.upload(files, plan(async () => Response.json({ success: true, attachment: { id: 'a2' } })));
    expect(queue.rows[0]).toMatchObject({ status: 'error', error: 'Storage limit exceeded' });
    expect(queue.rows[1]).toMatchObject({ status: 'success' });
    expect(error.mock.calls).toEqual([['Failed to upload one.pdf: Storage limit exceeded']]);
    expect(success.mock.calls).toEqual([['Uploaded two.png']]);
  });

  it.each([
    ['the attachment call fails', () => Promise.reject(new Error('offline'))],
    ['the reply lacks success', () => Promise.resolve(Response.json({ attachment: { id: 'a' } }))],
    ['the reply lacks the attachment', () => Promise.resolve(Response.json({ success: true }))]
  ])('says "Failed to attach file" when %s', async (_, attach) => {
    const { queue, error } = queueWith(vi.fn(async () => stored('one.pdf')));
    await queue.upload([files[0]], plan(attach));
    expect(queue.rows[0]).toMatchObject({ status: 'error', error: 'Failed to attach file' });
    expect(error).toHaveBeenCalledWith('Failed to upload one.pdf: Failed to attach file');
  });

  it('says "Upload failed" for a failure without words', async () => {
    const { queue } = queueWith(vi.fn().mockRejectedValue(new Error('')));
    await queue.upload([files[0]], plan(async () => Response.json({})));
    expect(queue.rows[0].error).toBe('Upload failed');
  });
});
