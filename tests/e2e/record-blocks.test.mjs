// The blocks every record page carries, as a user meets them on the record workbench: attach a
// stored file and a reference to another record, open both, see them in the activity log, and
// share a public register link as a QR code that decodes to the service's own address.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { randomBytes } from 'node:crypto';
import { artifacts, demoWorkspace, launchBrowser, screenshot, service, signedInContext } from './harness.mjs';
import { makePng } from './png.mjs';

// What the client build was told is the service's public origin (the build's default).
const PUBLIC_ORIGIN = process.env.OSTREL_E2E_PUBLIC_ORIGIN || 'https://localhost:8443';

const png = makePng(40, 24, (x, y) => ((Math.floor(x / 8) + Math.floor(y / 8)) % 2 ? [230, 120, 20] : [30, 90, 150]));
const pdf = Buffer.from('%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n');

function keyId() {
  return randomBytes(16).toString('base64url').slice(0, 21);
}

// A file put into the project's document area, as the document upload does; its document record.
async function uploadDocument(context, scope, name, bytes, type) {
  const query = new URLSearchParams({ key: `documents/${keyId()}-${name}`, contentType: type, ...scope });
  const reply = await context.request.post(`/api/files/storage?${query}`, {
    headers: { Origin: service().origin },
    multipart: { file: { name, mimeType: type, buffer: bytes } }
  });
  assert.equal(reply.status(), 200, await reply.text());
  const body = await reply.json();
  assert.ok(body.documentId, 'a project upload names its document record');
  return body.documentId;
}

async function projectName(context, { organisationId, projectId }) {
  const reply = await context.request.get(`/api/project/${organisationId}/${projectId}/layout`);
  return (await reply.json()).project.name;
}

test('attachments, activity and public links on a record page', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await signedInContext(browser);
  t.after(() => context.close());
  const { organisationId, projectId } = await demoWorkspace(context);
  const scope = { organisationId, projectId };
  const referenced = await uploadDocument(context, scope, 'site-plan.pdf', pdf, 'application/pdf');
  const record = await uploadDocument(context, scope, 'method-notes.pdf', pdf, 'application/pdf');
  const name = await projectName(context, scope);

  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`/dev/record?${new URLSearchParams({ ...scope, recordId: record })}`);
  const attachments = page.getByRole('region', { name: 'Attachments' });
  const activity = page.getByRole('region', { name: 'Activity' });

  await t.test('a local file and a project document are attached in one go', async () => {
    await attachments.getByText('No attachments added').waitFor();
    await attachments.getByRole('button', { name: 'Attach', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Attach to this document' });
    await dialog.waitFor();
    // Upload comes first among the sources.
    assert.equal(await dialog.getByRole('tab').first().textContent().then((text) => text?.trim().startsWith('Upload')), true);
    await dialog.getByRole('tab', { name: /^Upload/ }).click();
    await dialog.locator('input[type=file]').setInputFiles({ name: 'site-marker.png', mimeType: 'image/png', buffer: png });
    await dialog.getByRole('tab', { name: /^Documents/ }).click();
    await dialog.getByText('site-plan.pdf').click();
    // A source whose module does not exist yet says so.
    await dialog.getByRole('tab', { name: /^Photos/ }).click();
    await dialog.getByText('Not available in this project yet.').waitFor();
    await screenshot(page, 'record-attach-dialog');
    await dialog.getByRole('button', { name: 'Attach (2)' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await attachments.getByText('site-marker.png').first().waitFor();
    await attachments.getByText('site-plan.pdf').first().waitFor();
  });

  await t.test('the stored file previews and downloads its own bytes', async () => {
    await attachments.getByRole('button', { name: 'Preview: site-marker.png' }).click();
    const preview = page.getByRole('dialog').filter({ has: page.locator('img') });
    await preview.waitFor();
    await page.waitForFunction(() => {
      const image = document.querySelector('[role=dialog] img');
      return image instanceof HTMLImageElement && image.complete && image.naturalWidth === 40;
    });
    assert.match((await preview.locator('img').getAttribute('src')) ?? '', /^blob:/, 'shown through an object URL');
    await screenshot(page, 'record-attachment-preview');
    await page.keyboard.press('Escape');
    await preview.waitFor({ state: 'hidden' });

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      attachments.getByRole('button', { name: 'Download: site-marker.png' }).click()
    ]);
    assert.equal(download.suggestedFilename(), 'site-marker.png');
    assert.deepEqual(await readFile(await download.path()), png);
  });

  await t.test('the reference opens the referenced record in a new tab', async () => {
    const [opened] = await Promise.all([
      context.waitForEvent('page'),
      attachments.getByRole('button', { name: 'Open in new tab: site-plan.pdf' }).click()
    ]);
    await opened.waitForLoadState('domcontentloaded');
    assert.equal(new URL(opened.url()).pathname, `/${organisationId}/${projectId}/documents/${referenced}`);
    await opened.close();
  });

  await t.test('the activity log shows the service-written entries, and a comment joins them', async () => {
    await activity.getByText('Added attachment: site-marker.png').waitFor();
    await activity.getByText('Added attachment: site-plan.pdf').waitFor();
    await activity.getByText('Created record').waitFor();
    const box = activity.getByRole('textbox', { name: /comment/i });
    assert.equal(await activity.getByRole('button', { name: 'Send' }).isDisabled(), true, 'no sending a blank comment');
    await box.fill('Checked against the survey');
    await activity.getByRole('button', { name: 'Send' }).click();
    await activity.getByText('Checked against the survey').waitFor();
    assert.equal(await box.inputValue(), '', 'the box empties once the comment is kept');

    await attachments.getByRole('button', { name: 'Remove: site-marker.png' }).click();
    await activity.getByText('Removed attachment: site-marker.png').waitFor();
    await screenshot(page, 'record-activity');
  });

  await t.test('a public register link as a QR code: the PDF decodes to the service origin', async () => {
    await page.getByRole('button', { name: 'Public Permits Register' }).click();
    const dialog = page.getByRole('dialog', { name: 'Public Permits Register' });
    await dialog.getByRole('img', { name: 'Public Permits Register QR Code' }).waitFor();
    const expected = `${PUBLIC_ORIGIN}/${organisationId}-p/${projectId}/permits/register`;
    assert.notEqual(new URL(page.url()).origin, PUBLIC_ORIGIN, 'the page runs from another origin');
    assert.equal(await dialog.getByRole('textbox').inputValue(), expected);
    await screenshot(page, 'record-qr-dialog');

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      dialog.getByRole('button', { name: 'Download PDF' }).click()
    ]);
    assert.equal(download.suggestedFilename(), `${name} - Public Permits Register.pdf`);
    const pdfFile = join(artifacts, 'record-qr.pdf');
    await download.saveAs(pdfFile);
    execFileSync('pdftoppm', ['-png', '-r', '150', '-singlefile', pdfFile, join(artifacts, 'record-qr')]);
    const decoded = execFileSync('zbarimg', ['--raw', '-q', join(artifacts, 'record-qr.png')], { encoding: 'utf8' }).trim();
    assert.equal(decoded, expected);
    const text = execFileSync('pdftotext', ['-layout', pdfFile, '-'], { encoding: 'utf8' });
    assert.match(text, /Scan to view the Permit Board/);

    // Printing uses a frame of this page, never another window.
    const pagesBefore = context.pages().length;
    await dialog.getByRole('button', { name: 'Print' }).click();
    await page.waitForTimeout(300);
    assert.equal(context.pages().length, pagesBefore, 'no new window');
    await dialog.getByRole('button', { name: 'Close' }).click();
    await dialog.waitFor({ state: 'hidden' });
  });

  assert.deepEqual(problems, [], 'no script errors on the page');
});
