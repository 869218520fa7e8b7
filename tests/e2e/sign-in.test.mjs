import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { launchBrowser, screenshot, service, signedOutContext, verificationCode } from './harness.mjs';

const PASSWORD = 'Site-Diary-2026';

test('sign-in pages in the browser build', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());

  await t.test('a newcomer signs up, verifies the code from the outbox, sets up, and reaches the dashboard', async () => {
    const context = await signedOutContext(browser);
    try {
      const page = await context.newPage();
      const email = `newcomer-${randomBytes(4).toString('hex')}@example.com`;

      await page.goto('/auth?mode=signup');
      await page.getByRole('heading', { name: 'Create an account' }).waitFor();
      await page.getByLabel('Email').fill(email.toUpperCase());
      await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
      await screenshot(page, 'sign-up');
      await page.getByRole('button', { name: 'Sign up', exact: true }).click();
      await page.waitForURL(/\/auth\/verify-email\?/);
      await page.getByText(`Enter the verification code sent to ${email}`).waitFor();

      const code = await verificationCode(context, email);
      await page.getByLabel('Digit 1 of 6').click();
      await page.keyboard.type(code);
      await page.waitForURL(/\/onboarding/);

      await page.getByRole('heading', { name: 'Name', exact: true }).waitFor();
      await page.getByLabel('First Name').fill('Nadia');
      await page.getByLabel('Last Name').fill('Okafor');
      await page.getByRole('button', { name: 'Continue' }).click();
      await page.getByLabel('Job Title').fill('Site Engineer');
      await page.getByRole('button', { name: 'Continue' }).click();
      await page.getByRole('heading', { name: 'Organisation', exact: true }).waitFor();
      await screenshot(page, 'onboarding-organisation');

      // Belonging to an organisation lets the wizard go on; the sample project gives one.
      await page.goto('/demo');
      await page.getByRole('button', { name: 'Set up demo project' }).click();
      await page.getByText('Your demo project is ready').waitFor({ timeout: 60_000 });
      await screenshot(page, 'demo-ready');

      await page.goto('/onboarding?step=organisation');
      await page.getByRole('button', { name: 'Continue' }).click();
      await page.getByRole('button', { name: 'Go to Dashboard' }).click();
      await page.waitForURL(/\/dashboard$/);
      await page.getByRole('heading', { name: 'My Dashboard' }).waitFor();
      await page.getByText('Nadia Okafor').first().waitFor();
      await screenshot(page, 'dashboard-after-sign-up');
    } finally {
      await context.close();
    }
  });

  await t.test('a wrong password shows its message on the e-mail field', async () => {
    const context = await signedOutContext(browser);
    try {
      const page = await context.newPage();
      await page.goto('/auth');
      await page.getByLabel('Email').fill(service().demo.email);
      await page.getByLabel('Password', { exact: true }).fill('Not-the-password-1');
      await page.getByRole('button', { name: 'Log in', exact: true }).click();
      await page.getByText('Invalid email or password').waitFor();
      assert.equal(await page.getByLabel('Email').getAttribute('aria-invalid'), 'true');
      await screenshot(page, 'sign-in-wrong-password');
    } finally {
      await context.close();
    }
  });

  await t.test('without a session a page goes to sign-in and comes back to it afterwards', async () => {
    const context = await signedOutContext(browser);
    try {
      const page = await context.newPage();
      await page.goto('/dashboard');
      await page.waitForURL((url) => url.pathname === '/auth' && url.searchParams.get('returnTo') === '/dashboard');
      await page.getByLabel('Email').fill(service().demo.email);
      await page.getByLabel('Password', { exact: true }).fill(service().demo.password);
      await page.getByRole('button', { name: 'Log in', exact: true }).click();
      await page.waitForURL((url) => url.pathname === '/dashboard');
      await page.getByRole('heading', { name: 'My Dashboard' }).waitFor();

      await page.getByRole('button', { name: /^Account menu/ }).click();
      await page.getByRole('menuitem', { name: 'Sign out' }).click();
      await page.waitForURL((url) => url.pathname === '/auth');
      const layout = await context.request.get('/api/layout');
      assert.equal(layout.status(), 401, 'the session ended on the service');
    } finally {
      await context.close();
    }
  });
});
