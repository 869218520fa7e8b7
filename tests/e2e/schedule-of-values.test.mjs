// The schedule of values editor as a user meets it on its workbench page: add and price an item
// from the keyboard, see the section total follow, and export the schedule to a styled workbook.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { artifacts, launchBrowser, screenshot, signedOutContext } from './harness.mjs';

// The parts of the written workbook the test looks at, read with Python's standard zip reader.
function workbookParts(file) {
  const script = `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as book:
    names = book.namelist()
    sheet = next(n for n in names if n.startswith('xl/worksheets/sheet'))
    print(json.dumps({
        'workbook': book.read('xl/workbook.xml').decode(),
        'styles': book.read('xl/styles.xml').decode(),
        'sheet': book.read(sheet).decode(),
        'strings': book.read('xl/sharedStrings.xml').decode() if 'xl/sharedStrings.xml' in names else '',
    }))
`;
  return JSON.parse(execFileSync('python3', ['-c', script, file], { encoding: 'utf8' }));
}

test('a schedule of values is edited from the keyboard and exported', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await signedOutContext(browser);
  t.after(() => context.close());
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto('/dev/sov');
  const editor = page.getByRole('region', { name: 'Schedule of values' });
  const row = (text) => editor.locator('tr', { hasText: text });

  await t.test('a new item is numbered after its siblings and its total joins the section', async () => {
    await row('Preliminaries').first().waitFor();
    const sectionTotal = async () => (await row('Preliminaries').first().locator('td.sov-total').textContent())?.trim();
    const before = await sectionTotal();
    assert.ok(before, 'the section shows its total');

    await editor.getByRole('button', { name: 'Actions for 1 Preliminaries' }).click();
    await page.getByRole('menuitem', { name: /Add Item/ }).click();
    const description = editor.getByRole('textbox', { name: 'Description' });
    await description.waitFor();
    assert.equal(await editor.getByRole('textbox', { name: 'Item number' }).inputValue(), '1.4');
    await description.fill('Traffic management');
    await editor.getByRole('textbox', { name: 'Quantity' }).fill('12');
    await editor.getByRole('textbox', { name: 'Unit of measure' }).fill('wk');
    await editor.getByRole('textbox', { name: 'Rate' }).fill('1500');
    await page.keyboard.press('Enter');
    await row('Traffic management').locator('td.sov-total', { hasText: '18,000.00' }).waitFor();
    await page.getByText(/onSave: \d+ lines/).first().waitFor();
    assert.notEqual(await sectionTotal(), before, 'the section total follows its new item');
    await screenshot(page, 'sov-edited');
  });

  await t.test('Escape leaves a line as it was', async () => {
    await editor.getByRole('button', { name: 'Edit 1.4 Traffic management' }).click();
    await editor.getByRole('textbox', { name: 'Description' }).fill('Something else');
    await page.keyboard.press('Escape');
    await row('Traffic management').first().waitFor();
    assert.equal(await row('Something else').count(), 0);
  });

  await t.test('the export is a styled workbook with the lines renumbered from the tree', async () => {
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      editor.getByRole('button', { name: 'Export to Excel' }).click()
    ]);
    assert.equal(download.suggestedFilename(), 'schedule-of-values.xlsx');
    const file = join(artifacts, 'schedule-of-values.xlsx');
    await download.saveAs(file);
    const parts = workbookParts(file);
    assert.match(parts.workbook, /name="Schedule of Values"/);
    assert.match(parts.styles, /366092/, 'the header fill');
    assert.match(parts.sheet, /<pane[^>]*ySplit="1"[^>]*state="frozen"/, 'the header row is frozen');
    assert.match(parts.strings + parts.sheet, /Traffic management/);
  });

  assert.deepEqual(problems, [], 'no script errors on the page');
});
