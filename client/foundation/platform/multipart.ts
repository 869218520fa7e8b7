// Encodes form data as a multipart body in the page. WebKit cannot read a `FormData` body that
// holds files back out of a `Request` ("Unable to read form data blob"), and the host channel
// needs the bytes, so uploads on the desktop are encoded here instead.

import { nanoid } from 'nanoid';

export interface EncodedForm {
  bytes: Uint8Array<ArrayBuffer>;
  contentType: string;
}

// Field and file names are escaped the way browsers do, so a quote or line break in a user's file
// name cannot end the header early.
function escapeName(name: string): string {
  return name.replace(/\r/g, '%0D').replace(/\n/g, '%0A').replace(/"/g, '%22');
}

export async function encodeMultipart(form: FormData): Promise<EncodedForm> {
  const boundary = `----OstrelFormBoundary${nanoid(24)}`;
  const parts: BlobPart[] = [];
  for (const [name, value] of form) {
    const disposition = `--${boundary}\r\nContent-Disposition: form-data; name="${escapeName(name)}"`;
    if (typeof value === 'string') {
      parts.push(`${disposition}\r\n\r\n${value.replace(/\r?\n/g, '\r\n')}\r\n`);
    } else {
      const type = value.type || 'application/octet-stream';
      parts.push(`${disposition}; filename="${escapeName(value.name)}"\r\nContent-Type: ${type}\r\n\r\n`);
      parts.push(new Uint8Array(await value.arrayBuffer()), '\r\n');
    }
  }
  parts.push(`--${boundary}--\r\n`);
  const bytes = new Uint8Array(await new Blob(parts).arrayBuffer());
  return { bytes, contentType: `multipart/form-data; boundary=${boundary}` };
}
