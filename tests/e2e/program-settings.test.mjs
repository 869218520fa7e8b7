// A program's calendars as a planner sets them up on the program settings page: a new calendar,
// its working days and a shutdown, then the shutdown taken out again; each save checked against
// what the service holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { demoWorkspace, launchBrowser, screenshot, signedInContext } from './harness.mjs';

test('calendars on the program settings page', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await signedInContext(browser);
  t.after(() => context.close());
  const { organisationId, projectId } = await demoWorkspace(context);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  const name = `Weekend Crew ${randomBytes(3).toString('hex')}`;
  const storedCalendar = async () => {
    const reply = await (await context.request.get(`/api/project/${organisationId}/${projectId}/tools/program`)).json();
    return reply.programs.flatMap((program) => program.calendars).find((calendar) => calendar.name === name);
  };

  await page.goto(`/${organisationId}/${projectId}/tools/program`);
  await page.getByRole('heading', { name: 'Program Settings', level: 1 }).waitFor();
  const card = page.locator('section.program-card').first();
  await card.getByRole('heading', { name: 'Scheduling defaults and date configuration' }).waitFor();

  await t.test('a new calendar starts with the standard week', async () => {
    await card.getByRole('button', { name: 'Add Calendar' }).click();
    const dialog = page.getByRole('dialog', { name: 'New Calendar' });
    await dialog.getByLabel('Calendar Name').fill(name);
    await dialog.getByRole('button', { name: 'Create Calendar' }).click();
    await page.getByText('Calendar created').first().waitFor();
    const calendar = await storedCalendar();
    assert.deepEqual(calendar?.workingPattern.workingDays, [1, 2, 3, 4, 5]);
  });

  await t.test('Saturday work and a shutdown are saved', async () => {
    await card.getByRole('button', { name: `Edit ${name}` }).click();
    const dialog = page.getByRole('dialog', { name: 'Edit Calendar' });
    await dialog.getByRole('button', { name: 'Saturday' }).click();
    await dialog.getByRole('button', { name: 'Add Exception' }).click();
    await dialog.getByLabel('Start', { exact: true }).fill('2027-12-24');
    await dialog.getByLabel('End', { exact: true }).fill('2028-01-07');
    await dialog.getByLabel('Description').fill('Christmas Shutdown');
    await screenshot(page, 'program-calendar-edit');
    await dialog.getByRole('button', { name: 'Save Calendar' }).click();
    await page.getByText('Calendar saved').first().waitFor();
    const calendar = await storedCalendar();
    assert.deepEqual(calendar?.workingPattern.workingDays, [1, 2, 3, 4, 5, 6]);
    assert.deepEqual(
      calendar?.exceptions.map((entry) => [entry.startDate.slice(0, 10), entry.endDate.slice(0, 10), entry.description, entry.isNonWorking]),
      [['2027-12-24', '2028-01-07', 'Christmas Shutdown', true]]
    );
    await card.getByText(/· 1 exception$/).first().waitFor();
  });

  await t.test('a calendar without working days is not sent', async () => {
    await card.getByRole('button', { name: `Edit ${name}` }).click();
    const dialog = page.getByRole('dialog', { name: 'Edit Calendar' });
    for (const day of ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday']) {
      await dialog.getByRole('button', { name: day }).click();
    }
    await dialog.getByRole('button', { name: 'Save Calendar' }).click();
    await dialog.getByText('A calendar needs at least one working day').waitFor();
    assert.deepEqual((await storedCalendar())?.workingPattern.workingDays, [1, 2, 3, 4, 5, 6]);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
  });

  await t.test('the shutdown is taken out again', async () => {
    await card.getByRole('button', { name: `Edit ${name}` }).click();
    const dialog = page.getByRole('dialog', { name: 'Edit Calendar' });
    await dialog.getByRole('button', { name: 'Remove exception 1' }).click();
    await dialog.getByRole('button', { name: 'Save Calendar' }).click();
    await page.getByText('Calendar saved').first().waitFor();
    assert.deepEqual((await storedCalendar())?.exceptions, []);
    await screenshot(page, 'program-settings');
  });

  assert.deepEqual(problems, []);
});
