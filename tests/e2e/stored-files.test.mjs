// Stored files as a user meets them: upload on the check page, the preview, the download, and
// nothing for a browser without the session.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { launchBrowser, screenshot, service, signedInContext, signedOutContext } from './harness.mjs';
import { makePng } from './png.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// A 48 x 32 checkerboard of 8-pixel squares in two site colours: small, but not a trivial file.
const png = makePng(48, 32, (x, y) => ((Math.floor(x / 8) + Math.floor(y / 8)) % 2 ? [255, 140, 0] : [40, 60, 160]));
const FILE_NAME = 'site-marker.png';

test('upload, preview and download a stored file; no bytes without the session', async () => {
  const context = await signedInContext(browser);
  const outsider = await signedOutContext(browser);
  try {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));

    await page.goto('/dev/storage');
    await page.getByTestId('signed-in').filter({ hasText: service().demo.email }).waitFor();
    await page.getByLabel('File to upload').setInputFiles({ name: FILE_NAME, mimeType: 'image/png', buffer: png });

    const preview = page.getByRole('img', { name: `Preview of ${FILE_NAME}` });
    await preview.waitFor();
    await page.waitForFunction(() => {
      const image = document.querySelector('img.preview');
      return image instanceof HTMLImageElement && image.complete && image.naturalWidth > 0;
    });
    assert.deepEqual(
      await preview.evaluate((image) => [image.naturalWidth, image.naturalHeight]),
      [48, 32],
      'the preview shows the uploaded image'
    );
    const key = (await page.getByTestId('stored-key').textContent())?.trim() ?? '';
    assert.match(key, /^uploads\/[A-Za-z0-9_-]{21}\.png$/);

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Download' }).click()
    ]);
    assert.equal(download.suggestedFilename(), FILE_NAME);
    assert.equal(await download.failure(), null);
    assert.deepEqual(await readFile(await download.path()), png, 'the downloaded bytes are the uploaded ones');

    await screenshot(page, 'stored-files-uploaded');
    assert.deepEqual(problems, [], 'no script errors on the page');

    // The same addresses from a browser without the session: refused, and not one byte of the file.
    const path = `/api/files/storage/${encodeURIComponent(key)}`;
    for (const query of ['?download=true', '?preview=true']) {
      const response = await outsider.request.get(path + query);
      assert.equal(response.status(), 401, `${query} without a session`);
      const body = await response.body();
      assert.equal(body.includes(png.subarray(0, 16)), false, 'no file bytes in the refusal');
    }
    const outsiderPage = await outsider.newPage();
    const shown = await outsiderPage.goto(path + '?preview=true');
    assert.equal(shown?.status(), 401);
    assert.equal((await shown.body()).includes(png.subarray(0, 16)), false);
  } finally {
    await outsider.close();
    await context.close();
  }
});

test('the check page signs in with the form, and a wrong password shows its message', async () => {
  const context = await signedOutContext(browser);
  try {
    const page = await context.newPage();
    await page.goto('/dev/storage');
    const { email, password } = service().demo;

    await page.getByLabel('Email').fill(email);
    await page.getByLabel('Password').fill(`${password}x`);
    await page.getByRole('button', { name: 'Sign in' }).click();
    await page.getByText('Invalid email or password').waitFor();

    await page.getByLabel('Password').fill(password);
    await page.getByRole('button', { name: 'Sign in' }).click();
    await page.getByTestId('signed-in').filter({ hasText: email }).waitFor();
    await screenshot(page, 'stored-files-signed-in');
  } finally {
    await context.close();
  }
});
