// The words for a failed upload: the service's `error` when the body has one.

function serviceError(text: string): string | undefined {
  try {
    const body = JSON.parse(text) as { error?: unknown };
    return typeof body?.error === 'string' && body.error ? body.error : undefined;
  } catch {
    return undefined;
  }
}

function fallback(status: number, statusText: string): string {
  // The service refuses an upload with 403 when the organisation's storage is full.
  return status === 403 ? 'Storage limit exceeded' : `Upload failed: ${statusText}`;
}

export async function parseResponseUploadError(response: Response): Promise<string> {
  let text = '';
  try {
    text = await response.text();
  } catch {
    text = '';
  }
  return serviceError(text) ?? fallback(response.status, response.statusText);
}

export function parseXhrUploadError(request: XMLHttpRequest): string {
  let text = '';
  try {
    text = request.responseText;
  } catch {
    text = '';
  }
  return serviceError(text) ?? fallback(request.status, request.statusText);
}
