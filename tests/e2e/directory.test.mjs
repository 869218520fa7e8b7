// The project directory as its people meet it: a person invited by e-mail signs up from the
// invitation and lands in the project with the template they were given, and a company comes onto
// the project with its director through the organisation wizard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import {
  demoWorkspace,
  launchBrowser,
  outboxMail,
  screenshot,
  signedInContext,
  signedOutContext,
  verificationCode
} from './harness.mjs';

const PASSWORD = 'Formwork-Pour-2026';

test('people and companies of a project', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await signedInContext(browser);
  t.after(() => context.close());
  const { organisationId, projectId } = await demoWorkspace(context);
  const layout = await (await context.request.get(`/api/project/${organisationId}/${projectId}/layout`)).json();
  const projectName = layout.project.name;
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  const invited = `site-engineer-${randomBytes(4).toString('hex')}@example.com`;

  await t.test('a new person is invited with the Member template', async () => {
    await page.goto(`/${organisationId}/${projectId}/directory`);
    await page.waitForURL(/\/directory\/people$/);
    await page.getByRole('heading', { name: 'People', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Create Account' }).click();
    const dialog = page.getByRole('dialog', { name: 'Create Account' });
    await dialog.getByLabel('Email').fill(invited);
    await dialog.getByText('New person - please provide details').waitFor();
    await dialog.getByLabel('First Name').fill('Priya');
    await dialog.getByLabel('Last Name').fill('Raman');
    await dialog.getByLabel('Job Title').fill('Site Engineer');
    await dialog.getByLabel('Organisation').selectOption({ label: 'Coastline Concrete Pty Ltd' });
    await dialog.getByLabel('Permission Template').selectOption({ label: 'Member' });
    await screenshot(page, 'directory-create-account');
    await dialog.getByRole('button', { name: 'Add to Project' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await page.locator('tr', { hasText: 'Priya Raman' }).waitFor();
    await screenshot(page, 'directory-people');
  });

  await t.test('the invitation leads to sign-up, and the new account lands in the project as a Member', async () => {
    const mail = await outboxMail(context, invited, 'You have been invited to');
    const link = /https?:\/\/\S+\/auth\?\S+/.exec(mail)?.[0];
    assert.ok(link, `a sign-up link in the invitation:\n${mail}`);
    const target = new URL(link);
    assert.equal(target.searchParams.get('returnTo'), `/${organisationId}/${projectId}/dashboard`);

    const newcomer = await signedOutContext(browser);
    try {
      const joining = await newcomer.newPage();
      await joining.goto(target.pathname + target.search);
      await joining.getByRole('heading', { name: 'Create an account' }).waitFor();
      const email = joining.getByLabel('Email');
      if ((await email.inputValue()) !== invited) await email.fill(invited);
      await joining.getByLabel('Password', { exact: true }).fill(PASSWORD);
      await joining.getByRole('button', { name: 'Sign up', exact: true }).click();
      await joining.waitForURL(/\/auth\/verify-email\?/);
      const code = await verificationCode(newcomer, invited);
      await joining.getByLabel('Digit 1 of 6').click();
      await joining.keyboard.type(code);
      await joining.waitForURL((url) => url.pathname === `/${organisationId}/${projectId}/dashboard`);
      await joining.getByText(projectName).first().waitFor();
      await screenshot(joining, 'directory-invited-lands');

      const access = await (await newcomer.request.get(`/api/project/${organisationId}/${projectId}/layout`)).json();
      assert.equal(access.projectAccess?.name ?? access.projectAccess?.templateName, 'Member', JSON.stringify(access.projectAccess));
    } finally {
      await newcomer.close();
    }
  });

  await t.test('a company comes onto the project with its director through the wizard', async () => {
    const company = `Harbour Scaffolding ${randomBytes(2).toString('hex')}`;
    // A business number of its own: the same number is the same company, whatever its name.
    const digits = String(10_000_000_000 + randomBytes(4).readUInt32BE(0)).slice(-11);
    const businessNumber = `${digits.slice(0, 2)} ${digits.slice(2, 5)} ${digits.slice(5, 8)} ${digits.slice(8)}`;
    await page.goto(`/${organisationId}/${projectId}/directory/organisations`);
    await page.getByRole('heading', { name: 'Organisations', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Create Organisation' }).click();
    const wizard = page.getByRole('dialog', { name: 'Create Organisation' });
    await wizard.getByLabel('Organisation Name').fill(company);
    await wizard.getByLabel('Business Number').fill(businessNumber);
    await wizard.getByRole('combobox', { name: /Discipline/ }).or(wizard.getByRole('button', { name: /Discipline/ })).first().click();
    await page.getByRole('option', { name: 'Scaffolder' }).click();
    await wizard.getByLabel('Director Email').fill(`director-${randomBytes(4).toString('hex')}@example.com`);
    await wizard.getByLabel('Director First Name').fill('Tom');
    await wizard.getByLabel('Director Last Name').fill('Nguyen');
    await wizard.getByLabel('Permission Template').selectOption({ label: 'Member' });
    await screenshot(page, 'directory-wizard');
    await wizard.getByRole('button', { name: 'Create & Continue' }).click();
    await wizard.getByRole('button', { name: 'Skip' }).click();
    await wizard.getByText(`ABN: ${businessNumber}`).waitFor();
    await wizard.getByRole('button', { name: 'Confirm' }).click();
    await wizard.getByText('The organisation and accounts have been created successfully.').waitFor();
    await wizard.getByRole('button', { name: 'Close' }).click();
    await page.getByText(`Organisation "${company}" created successfully`).waitFor();
    await page.locator('tr', { hasText: company }).waitFor();
    assert.match(await page.locator('tr', { hasText: company }).innerText(), /Scaffolder/);
    await screenshot(page, 'directory-organisations');
  });

  assert.deepEqual(problems, [], 'no script errors on the page');
});
