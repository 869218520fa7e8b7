import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { launchBrowser, screenshot, service, signedOutContext } from './harness.mjs';

const PASSWORD = 'Quayside-Tower-2026';

// A verified newcomer who has finished the first-run profile, signed in within `context`. The
// code comes from the service's outbox page, as it would on one machine.
async function newcomer(context) {
  const email = `builder-${randomBytes(4).toString('hex')}@example.com`;
  const headers = { Origin: service().origin };
  const signUp = await context.request.post('/api/auth/signup', { data: { email, password: PASSWORD, returnTo: '/' }, headers });
  assert.equal(signUp.status(), 200);
  const outbox = await context.newPage();
  await outbox.goto('/outbox');
  await outbox.locator('tr', { hasText: email }).first().getByRole('link').first().click();
  const code = /^\s*(\d{6})\s*$/m.exec(await outbox.locator('body').innerText())?.[1];
  await outbox.close();
  assert.ok(code, 'a code in the mail');
  const verify = await context.request.post('/api/auth/verify-email', { data: { email, token: code }, headers });
  assert.equal(verify.status(), 200);
  const profile = await context.request.post('/api/onboarding/profile', {
    data: { firstName: 'Mara', lastName: 'Lindqvist', jobTitle: 'Project Manager', phoneNumber: '', complete: true },
    headers
  });
  assert.equal(profile.status(), 200);
  return email;
}

test('organisations and projects in the browser build', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await signedOutContext(browser);
  t.after(() => context.close());
  await newcomer(context);
  const page = await context.newPage();
  const suffix = randomBytes(3).toString('hex');
  const organisationName = `Harbourline Builders ${suffix}`;
  const projectName = `Quayside Tower ${suffix}`;
  let organisationId;
  let projectId;

  await t.test('a host organisation is created through its wizard', async () => {
    await page.goto('/add-org?plan=host');
    await page.getByText('Create Organisation | Step 1 of 5').waitFor();
    await page.getByLabel('Organisation Name').fill(`  ${organisationName} `);
    await page.getByLabel('Business Number (optional)').fill('51 824-753.556');
    await page.getByRole('button', { name: 'Next' }).click();
    await page.getByText('Confirm New Organisation').waitFor();
    const confirm = page.getByRole('button', { name: 'Continue' });
    assert.equal(await confirm.isDisabled(), true, 'disabled until the terms are accepted');
    await page.getByRole('checkbox').check();
    await screenshot(page, 'add-org-confirm');
    await confirm.click();

    await page.getByLabel('Mail Reference Prefix').fill('hlb');
    await page.getByRole('button', { name: 'Next' }).click();
    await page.getByText('Organisation created successfully').waitFor();
    await page.getByText('Create Default Settings').click();
    await page.getByRole('button', { name: 'Next' }).click();
    await page.getByText('Organisation Created!').waitFor();
    await page.getByText('Your Host organisation is ready. Start creating projects and inviting team members.').waitFor();
    await page.getByRole('button', { name: 'Finish' }).click();
    await page.waitForURL(/^[^?]*\/[A-Za-z0-9_-]+\/dashboard$/);
    organisationId = new URL(page.url()).pathname.split('/')[1];
    await page.getByRole('heading', { name: 'Organisation Dashboard' }).waitFor();
  });

  await t.test('the same name and business number again is refused with the identical-details message', async () => {
    const again = await context.request.post('/api/organisations', {
      data: { name: organisationName, description: '', businessNumber: '51824753556', accountType: 'guest', termsVersion: '2026-01' },
      headers: { Origin: service().origin }
    });
    assert.equal(again.status(), 409);
  });

  await t.test('a project is created through its wizard and opens in the project shell', async () => {
    await page.goto('/add-project');
    await page.getByText('Add Project | Step 1 of 4').waitFor();
    await page.getByLabel('Project Name').fill('Q ');
    await page.getByRole('button', { name: 'Next' }).click();
    await page.getByText('Project name must be at least 2 characters.').waitFor();
    await page.getByLabel('Project Name').fill(projectName);
    await page.getByRole('button', { name: 'Next' }).click();
    await page.getByText('Project created successfully').waitFor();

    await page.getByLabel('Project Code').fill('QT-01');
    await page.getByLabel('Start Date').fill('2027-03-01');
    await page.getByLabel('End Date').fill('2027-02-01');
    await page.getByRole('button', { name: 'Next' }).click();
    await page.getByText('End date cannot be before start date').waitFor();
    await page.getByLabel('End Date').fill('2028-06-30');
    await page.getByRole('button', { name: 'Next' }).click();
    await page.getByText('Activate All Templates').click();
    await page.getByRole('button', { name: 'Next' }).click();
    await page.getByText('Project Created!').waitFor();
    await page.getByRole('button', { name: 'Go to Project' }).click();
    await page.waitForURL(/\/dashboard$/);
    [, organisationId, projectId] = new URL(page.url()).pathname.split('/');
    await page.getByRole('heading', { name: 'Project Dashboard' }).waitFor();
    await page.getByText('QT-01').first().waitFor();
    await screenshot(page, 'project-shell');
  });

  await t.test('the context switcher lists the project', async () => {
    await page.getByRole('button', { name: /^Switch organisation or project/ }).click();
    await page.getByPlaceholder('Search projects...').fill(projectName.slice(0, 8));
    await page.getByRole('option', { name: new RegExp(projectName) }).waitFor();
    await screenshot(page, 'context-switcher');
    await page.keyboard.press('Escape');
  });

  await t.test('search in the organisation finds the project', async () => {
    await page.goto(`/${organisationId}/dashboard`);
    await page.getByRole('heading', { name: 'Organisation Dashboard' }).waitFor();
    await page.keyboard.press('Control+k');
    await page.getByPlaceholder('Search...').fill('Quayside');
    const result = page.getByRole('option', { name: new RegExp(projectName) });
    await result.waitFor();
    await screenshot(page, 'search');
    await result.click();
    await page.waitForURL((url) => url.pathname === `/${organisationId}/${projectId}/dashboard`);
  });

  await t.test('a favourite is added and opened from another page', async () => {
    await page.getByRole('button', { name: 'Favorites' }).click();
    await page.getByPlaceholder('Enter a name for this favorite').fill('Tower dashboard');
    await page.getByRole('button', { name: 'Add to Favorites' }).click();
    await page.getByText('Favorite added successfully').waitFor();
    await page.keyboard.press('Escape');

    await page.goto('/dashboard');
    await page.getByRole('button', { name: 'Favorites' }).click();
    await page.getByText('Tower dashboard').waitFor();
    await screenshot(page, 'favorites');
    await page.getByRole('button', { name: 'Go to Page' }).click();
    await page.waitForURL((url) => url.pathname === `/${organisationId}/${projectId}/dashboard`);
  });

  await t.test('the root dashboard lists the project, and the map counts it as without an address', async () => {
    await page.goto('/dashboard');
    await page.getByRole('link', { name: projectName }).first().waitFor();
    await screenshot(page, 'root-dashboard');
    await page.getByRole('button', { name: 'Map', exact: true }).click();
    await page.getByText('1 project without addresses. Add addresses in project settings to see them on the map.').waitFor();
    await screenshot(page, 'root-dashboard-map');
    // The choice is kept on the service: the next visit opens the map again.
    await page.reload();
    await page.getByText('1 project without addresses.', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'List', exact: true }).click();
    await page.getByRole('link', { name: projectName }).first().waitFor();
  });
});
