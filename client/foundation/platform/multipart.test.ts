import { describe, expect, it } from 'vitest';
import { encodeMultipart } from './multipart';

// The service reads uploads with a standard multipart parser; parsing our bytes back with the
// platform's own parser shows the encoding is one any parser accepts.
async function parseBack(form: FormData): Promise<FormData> {
  const { bytes, contentType } = await encodeMultipart(form);
  return new Response(bytes, { headers: { 'Content-Type': contentType } }).formData();
}

describe('encodeMultipart', () => {
  it('carries text fields and files with their names, types and bytes', async () => {
    const form = new FormData();
    form.append('note', 'two\nlines');
    form.append('file', new File([new Uint8Array([0, 1, 2, 255])], 'plan.pdf', { type: 'application/pdf' }));
    const back = await parseBack(form);
    expect(back.get('note')).toBe('two\r\nlines');
    const file = back.get('file') as File;
    expect(file.name).toBe('plan.pdf');
    expect(file.type).toBe('application/pdf');
    expect([...new Uint8Array(await file.arrayBuffer())]).toEqual([0, 1, 2, 255]);
  });

  it('escapes quotes and line breaks in file names so they cannot end the header', async () => {
    const form = new FormData();
    form.append('file', new File(['x'], 'a"b\r\nContent-Type: text/html.txt'));
    const { bytes, contentType } = await encodeMultipart(form);
    const text = new TextDecoder().decode(bytes);
    expect(text).toContain('filename="a%22b%0D%0AContent-Type: text/html.txt"');
    expect(text).toContain('Content-Type: application/octet-stream');
    expect(contentType).toMatch(/^multipart\/form-data; boundary=----OstrelFormBoundary[\w-]{24}$/);
  });
});
