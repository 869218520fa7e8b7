import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { artifacts, demoWorkspace, launchBrowser, screenshot, signedInContext } from './harness.mjs';

const DEMO_COMPANIES = [
  'Apex Steel Fabrication',
  'Bright Spark Electrical',
  'Coastline Concrete Pty Ltd',
  'Harbourside Plumbing Services',
  'Summit Scaffolding'
];

function tools(page) {
  return page.getByRole('toolbar', { name: 'Table tools' });
}

function rows(page) {
  return page.locator('table tbody tr');
}

test('a register in the browser build', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await signedInContext(browser);
  t.after(() => context.close());
  const { organisationId, projectId } = await demoWorkspace(context);
  const page = await context.newPage();
  const registerPath = `/${organisationId}/${projectId}/directory/organisations`;

  await t.test('search, a filter and the page size are kept in the address and survive a reload', async () => {
    await page.goto(registerPath);
    await page.getByRole('heading', { name: 'Organisations', exact: true }).waitFor();
    // The five companies of the sample project, among whatever else other tests brought onto it.
    for (const company of DEMO_COMPANIES) await rows(page).filter({ hasText: company }).waitFor();

    await page.getByRole('button', { name: 'Add Filter' }).click();
    await page.getByRole('list', { name: 'Columns' }).getByRole('button', { name: 'Discipline' }).click();
    await page.getByRole('button', { name: /Electrical/ }).click();
    await page.getByRole('button', { name: /Concrete/ }).click();
    await page.keyboard.press('Escape');
    await page.waitForURL((url) => url.searchParams.get('filter_discipline')?.split(',').sort().join(',') === 'Concrete,Electrical');
    assert.equal(await rows(page).count(), 2);

    await page.getByLabel('Rows per page').selectOption('20');
    await page.waitForURL((url) => url.searchParams.get('size') === '20');

    await tools(page).getByRole('button', { name: 'Search', exact: true }).click();
    await tools(page).getByRole('searchbox', { name: 'Search', exact: true }).fill('spark');
    await page.waitForURL((url) => url.searchParams.get('search') === 'spark');
    assert.equal(await rows(page).count(), 1);
    await screenshot(page, 'register-filtered');

    await page.reload();
    await rows(page).filter({ hasText: 'Bright Spark Electrical' }).waitFor();
    assert.equal(await rows(page).count(), 1);
    assert.equal(await tools(page).getByRole('searchbox', { name: 'Search', exact: true }).inputValue(), 'spark');
    assert.equal(await page.getByLabel('Rows per page').inputValue(), '20');
  });

  await t.test('CSV and PDF exports hold what is shown', async () => {
    await page.getByRole('button', { name: 'Clear search' }).click();
    await page.waitForURL((url) => !url.searchParams.has('search'));
    assert.equal(await rows(page).count(), 2);

    await page.getByRole('button', { name: 'Export' }).click();
    const [csvDownload] = await Promise.all([page.waitForEvent('download'), page.getByRole('menuitem', { name: 'Export CSV' }).click()]);
    assert.equal(csvDownload.suggestedFilename(), 'directory-organisations.csv');
    const csv = readFileSync(await csvDownload.path());
    assert.deepEqual([...csv.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'starts with a byte-order mark');
    const lines = csv.subarray(3).toString('utf8').split('\n');
    assert.equal(lines.length, 3, lines.join('\n'));
    assert.match(lines[0], /^Name,Discipline,/);
    assert.ok(lines.some((line) => line.startsWith('Bright Spark Electrical,Electrical,')));

    await page.getByRole('button', { name: 'Export' }).click();
    const [pdfDownload] = await Promise.all([page.waitForEvent('download'), page.getByRole('menuitem', { name: 'Export PDF' }).click()]);
    assert.equal(pdfDownload.suggestedFilename(), 'directory-organisations.pdf');
    const pdf = readFileSync(await pdfDownload.path());
    assert.equal(pdf.subarray(0, 5).toString('latin1'), '%PDF-');
    // Rendered to a picture, as a person would see the printout.
    const work = mkdtempSync(join(tmpdir(), 'ostrel-pdf-'));
    const pdfFile = join(work, 'export.pdf');
    execFileSync('cp', [await pdfDownload.path(), pdfFile]);
    execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', pdfFile, join(artifacts, 'register-export')]);
    const text = execFileSync('pdftotext', ['-layout', pdfFile, '-'], { encoding: 'utf8' });
    assert.match(text, /Directory Organisations/);
    assert.match(text, /2 rows/);
    assert.match(text, /Coastline Concrete Pty Ltd/);
  });

  await t.test('a saved view brings its filter back', async () => {
    await page.getByRole('button', { name: 'Saved views' }).click();
    await page.getByRole('button', { name: 'Save current view' }).click();
    await page.getByLabel('Name').fill('Trades on site');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByText('View saved').waitFor();

    await page.goto(registerPath);
    await rows(page).filter({ hasText: 'Coastline Concrete Pty Ltd' }).waitFor();
    await page.getByRole('button', { name: 'Saved views' }).click();
    await page.getByRole('button', { name: 'Trades on site', exact: true }).click();
    await page.waitForURL((url) => url.searchParams.has('filter_discipline'));
    assert.equal(await rows(page).count(), 2);
    await screenshot(page, 'register-saved-view');
  });
});
