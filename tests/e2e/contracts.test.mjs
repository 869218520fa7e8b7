// A project's contracts as their users meet them: a subcontract is set up and priced from the
// creation page, its schedule edited, a file attached and its retention changed; the register
// sums it and exports it; and a person of the subcontractor, signed up from an invitation, sees
// the contract without its settings. Each step is checked against what the service holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  artifacts,
  demoWorkspace,
  launchBrowser,
  outboxMail,
  screenshot,
  service,
  signedInContext,
  signedOutContext,
  verificationCode
} from './harness.mjs';

const PASSWORD = 'Formwork-Pour-2026';
const COMPANY = 'Coastline Concrete Pty Ltd';

/** Picks `option` in the control labelled `label`, whether a native select or a listbox. */
async function choose(page, scope, label, option) {
  const control = scope.getByLabel(label, { exact: false }).first();
  if ((await control.evaluate((node) => node.tagName)) === 'SELECT') {
    await control.selectOption({ label: option });
    return;
  }
  await control.click();
  await page.getByRole('option', { name: option, exact: true }).first().click();
}

test('contracts of a project', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await signedInContext(browser);
  t.after(() => context.close());
  const { organisationId, projectId } = await demoWorkspace(context);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  const base = `/${organisationId}/${projectId}/contracts`;
  const read = async (path) => (await context.request.get(path)).json();
  const details = () => read(`/api/project/${organisationId}/${projectId}/contracts/${contractId}/contractdetails`);
  const suffix = randomBytes(3).toString('hex');
  const title = `Podium Slab Pour ${suffix}`;
  let contractId = '';
  let contractNumber = '';

  await t.test('a subcontract is created with its schedule of values', async () => {
    await page.goto(`${base}/register`);
    await page.getByRole('heading', { name: 'Contracts', exact: true }).first().waitFor();
    await page.getByRole('link', { name: 'Create Contract' }).or(page.getByRole('button', { name: 'Create Contract' })).first().click();
    await page.waitForURL(/\/contracts\/create$/);
    const form = page.locator('form').first();
    await form.getByLabel('Contract Title').fill(title);
    await choose(page, form, 'Contract Type', 'Subcontract (SC)');
    await choose(page, form, 'Contract Status', 'Draft');
    await choose(page, form, 'Contracted Organisation', COMPANY);
    await form.getByRole('checkbox', { name: /Dan Morrison/ }).check();

    const editor = page.getByRole('region', { name: 'Schedule of values' });
    await editor.getByRole('button', { name: /^Edit 1 / }).click();
    await editor.getByRole('textbox', { name: 'Description' }).fill('Podium slab concrete supply and place');
    await editor.getByRole('textbox', { name: 'Quantity' }).fill('420');
    await editor.getByRole('textbox', { name: 'Unit of measure' }).fill('m3');
    await editor.getByRole('textbox', { name: 'Rate' }).fill('310');
    await page.keyboard.press('Enter');
    await editor.locator('tr', { hasText: 'Podium slab concrete' }).locator('td.sov-total', { hasText: '130,200.00' }).waitFor();
    await page.getByText('Contract will be saved without requiring approval workflow.').waitFor();
    await screenshot(page, 'contracts-create');

    await page.getByRole('button', { name: 'Save Contract' }).click();
    await page.waitForURL(/\/contracts\/[^/]+\/contractdetails/);
    await page.getByText('Contract created successfully').first().waitFor();
    await page.waitForURL((url) => !url.search.includes('success'));
    contractId = /\/contracts\/([^/]+)\/contractdetails/.exec(page.url())[1];
    const held = await details();
    contractNumber = held.contract.contractNumber;
    assert.match(contractNumber, /^SC-\d{3,}$/);
    assert.equal(held.contract.title, title);
    assert.equal(held.contract.contractedOrganisation.name, COMPANY);
    assert.equal(Number(held.contract.totalContractValue), 130200);
    assert.deepEqual(
      held.scheduleItems.filter((line) => line.type === 'item').map((line) => [line.description, line.quantity, line.rate]),
      [['Podium slab concrete supply and place', 420, 310]]
    );
    await page.getByRole('heading', { name: 'Contract Works' }).or(page.getByText('Contract Works')).first().waitFor();
    await screenshot(page, 'contracts-details');
  });

  await t.test('the schedule is edited on the contract and the service totals it', async () => {
    const editor = page.getByRole('region', { name: 'Schedule of values' });
    await editor.getByRole('button', { name: /^Edit 1 / }).click();
    await editor.getByRole('textbox', { name: 'Rate' }).fill('325');
    await page.keyboard.press('Enter');
    await page.getByText('Schedule updated').first().waitFor();
    const held = await details();
    assert.equal(Number(held.contract.totalContractValue), 136500);
    await page.getByText('$136,500.00').first().waitFor();
  });

  await t.test('a file is attached to the contract', async () => {
    const chooser = page.locator('input[type="file"]').first();
    await chooser.setInputFiles({ name: 'pour-schedule.csv', mimeType: 'text/csv', buffer: Buffer.from('pour,date\nL1,2027-02-01\n') });
    await page.getByText('pour-schedule.csv').first().waitFor();
    await page.getByText('Attachment added').first().waitFor();
    const held = await details();
    assert.deepEqual(held.attachments.map((file) => file.fileName), ['pour-schedule.csv']);
    assert.ok(held.timeline.some((event) => event.eventType === 'contract.attachment.created'), 'the timeline records it');
    await screenshot(page, 'contracts-attachment');
  });

  await t.test('retention settings are changed on the settings tab', async () => {
    await page.getByRole('navigation', { name: 'Contract sections' }).getByRole('link', { name: 'Settings' }).click();
    await page.waitForURL(/\/settings$/);
    const rate = page.getByLabel('Retention Rate (%)').first();
    await rate.fill('7.5');
    await page.getByRole('button', { name: 'Save Retention Configuration' }).click();
    await page.getByText('Retention configuration updated').first().waitFor();
    const held = await read(`/api/project/${organisationId}/${projectId}/contracts/${contractId}/settings`);
    assert.equal(Number(held.retention.retentionInitialRate), 7.5);
    await screenshot(page, 'contracts-settings');
  });

  await t.test('the register sums the filtered contracts and exports them', async () => {
    await page.goto(`${base}/register`);
    await page.getByRole('link', { name: contractNumber, exact: true }).waitFor();
    await screenshot(page, 'contracts-register');
    const main = page.getByRole('main');
    await main.getByRole('button', { name: 'Search', exact: true }).click();
    await main.getByRole('searchbox', { name: 'Search', exact: true }).fill(title);
    await page.waitForFunction((text) => document.querySelectorAll('tbody tr').length >= 1 && document.body.innerText.includes(text), title);
    const footer = page.locator('tfoot');
    await footer.getByText('$136,500', { exact: false }).first().waitFor();

    await page.getByRole('button', { name: 'Export' }).click();
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('menuitem', { name: 'Export CSV' }).click()]);
    const file = join(artifacts, 'contracts-register.csv');
    await download.saveAs(file);
    const csv = readFileSync(file, 'utf8');
    assert.match(csv, new RegExp(contractNumber));
    assert.match(csv, new RegExp(title));
  });

  await t.test("a person of the subcontractor sees the contract's three tabs, not four", async () => {
    await page.goto(`${base}/${contractId}/settings`);
    const access = page.getByRole('switch', { name: /Enable cross-organisation access/ });
    await access.click();
    await page.getByText('Contract settings updated').first().waitFor();
    await page.getByText(COMPANY).first().waitFor();

    const people = await read(`/api/project/${organisationId}/${projectId}/directory/people/add`);
    const member = people.projectPermissionTemplates.find((entry) => entry.name === 'Member');
    const companies = await read(`/api/project/${organisationId}/${projectId}/directory/organisations`);
    const company = companies.organisations.find((entry) => entry.name === COMPANY);
    const invited = `site-lead-${randomBytes(4).toString('hex')}@example.com`;
    const made = await context.request.post(`/api/directory/${projectId}/users/create-and-add`, {
      data: { email: invited, firstName: 'Kai', lastName: 'Fletcher', jobTitle: 'Site Lead', organisationId: company.id, projectPermissionTemplateId: member.id },
      headers: { Origin: service().origin }
    });
    assert.equal(made.status(), 200, await made.text());

    const mail = await outboxMail(context, invited, 'You have been invited to');
    const link = new URL(/https?:\/\/\S+\/auth\?\S+/.exec(mail)[0]);
    const partner = await signedOutContext(browser);
    try {
      const joining = await partner.newPage();
      await joining.goto(link.pathname + link.search);
      const email = joining.getByLabel('Email');
      if ((await email.inputValue()) !== invited) await email.fill(invited);
      await joining.getByLabel('Password', { exact: true }).fill(PASSWORD);
      await joining.getByRole('button', { name: 'Sign up', exact: true }).click();
      await joining.waitForURL(/\/auth\/verify-email\?/);
      const code = await verificationCode(partner, invited);
      await joining.getByLabel('Digit 1 of 6').click();
      await joining.keyboard.type(code);
      await joining.waitForURL((url) => url.pathname.endsWith('/dashboard'));

      await joining.goto(`${base}/${contractId}/contractdetails`);
      const tabs = joining.getByRole('navigation', { name: 'Contract sections' }).getByRole('link');
      await joining.getByRole('link', { name: 'Contract Details' }).waitFor();
      assert.deepEqual(await tabs.allInnerTexts().then((texts) => texts.map((text) => text.trim())), [
        'Progress Claims',
        'Variations',
        'Contract Details'
      ]);
      await screenshot(joining, 'contracts-partner');
      const refused = await partner.request.get(`/api/project/${organisationId}/${projectId}/contracts/${contractId}/settings`);
      assert.equal(refused.status(), 403);
    } finally {
      await partner.close();
    }
  });

  assert.deepEqual(problems, [], 'no script errors on the page');
});
