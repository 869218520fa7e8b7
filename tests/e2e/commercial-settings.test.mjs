// Contract settings as an administrator sets them up: the project's own default lists, a contract
// type with its number prefix, and a two-step approval workflow the organisation builds and the
// project switches on. Each step is checked against what the service then holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { demoWorkspace, launchBrowser, screenshot, signedInContext } from './harness.mjs';

test('contract settings of an organisation and its project', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await signedInContext(browser);
  t.after(() => context.close());
  const { organisationId, projectId } = await demoWorkspace(context);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  const projectTools = `/${organisationId}/${projectId}/tools/contracts`;
  const held = async () =>
    (await context.request.get(`/api/project/${organisationId}/${projectId}/tools/contract-templates`)).json();
  const suffix = randomBytes(3).toString('hex');
  const templateName = `Claim Review ${suffix}`;

  await t.test('the project creates its own default contract types and statuses', async () => {
    await page.goto(`${projectTools}?section=contract-types`);
    const list = page.getByRole('region', { name: 'Contract Types' });
    await list.getByRole('heading', { name: 'Project Contract Types' }).waitFor();
    await list.getByRole('button', { name: 'Create Defaults' }).click();
    await list.getByRole('cell', { name: 'Head Contract', exact: true }).first().waitFor();
    const types = (await held()).contractTypes;
    assert.ok(types.some((type) => type.name === 'Head Contract' && type.projectId === projectId), 'the project holds its own list');

    await page.getByRole('link', { name: 'Contract Statuses' }).click();
    const statuses = page.getByRole('region', { name: 'Contract Statuses' });
    await statuses.getByRole('button', { name: 'Create Defaults' }).click();
    await statuses.getByText('Draft', { exact: true }).first().waitFor();
    assert.ok((await held()).contractStatuses.length > 0);
  });

  await t.test('a contract type is added with its number prefix', async () => {
    await page.goto(`${projectTools}?section=contract-types`);
    const list = page.getByRole('region', { name: 'Contract Types' });
    await list.getByRole('button', { name: 'Add Contract Type' }).click();
    const dialog = page.getByRole('dialog', { name: 'Add Contract Type' });
    await dialog.getByLabel('Name').fill(`Fit-out Works ${suffix}`);
    await dialog.getByLabel('Prefix').fill('fo');
    await screenshot(page, 'settings-contract-type');
    await dialog.getByRole('button', { name: 'Add Contract Type' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await list.getByRole('row', { name: new RegExp(`Fit-out Works ${suffix}`) }).getByText('FO', { exact: true }).waitFor();
    const stored = (await held()).contractTypes.find((type) => type.name === `Fit-out Works ${suffix}`);
    assert.equal(stored?.contractTypePrefix, 'FO');
  });

  await t.test('the organisation builds a two-step claim workflow', async () => {
    await page.goto(`/${organisationId}/tools/contracts?section=progress-claim-workflows`);
    await page.getByRole('heading', { name: 'Progress Claim Workflow Templates' }).waitFor();
    await page.getByRole('button', { name: 'Create Template' }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Create Workflow Template' });
    await dialog.getByLabel('Template Name').fill(templateName);
    await dialog.getByLabel('Step 1 name').fill('Contract Administrator Review');
    await dialog.getByRole('button', { name: 'Add Step' }).click();
    await dialog.getByLabel('Step 2 name').fill('Project Manager Approval');
    await screenshot(page, 'settings-workflow-editor');
    await dialog.getByRole('button', { name: 'Create Template' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await page.getByRole('heading', { name: templateName }).waitFor();
    const reply = await (await context.request.get(`/api/workflows/templates?organisationId=${organisationId}`)).json();
    const template = reply.templates.find((entry) => entry.name === templateName);
    assert.deepEqual(
      template?.steps.map((step) => [step.order, step.name]),
      [
        [1, 'Contract Administrator Review'],
        [2, 'Project Manager Approval']
      ]
    );
  });

  await t.test('the project switches the workflow on', async () => {
    await page.goto(`${projectTools}?section=progress-claim-workflows`);
    const toggle = page.getByRole('switch', { name: `Use ${templateName} in this project` });
    await toggle.waitFor();
    assert.equal(await toggle.getAttribute('aria-checked'), 'false');
    await toggle.click();
    await page.getByText('Workflow template activated for this project').waitFor();
    const template = (await held()).orgWorkflowTemplates.find((entry) => entry.name === templateName);
    assert.equal(template?.isActive, true, 'the service holds the switch');
    await page.reload();
    await page.getByRole('switch', { name: `Use ${templateName} in this project`, checked: true }).waitFor();
    await screenshot(page, 'settings-workflow-activated');
  });

  assert.deepEqual(problems, []);
});
