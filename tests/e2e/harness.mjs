// What the end-to-end tests share: the service the runner started, Chromium (Debian's), a signed-in
// browser context, and screenshots into $OSTREL_ARTIFACTS/e2e.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { repoRoot } from './service.mjs';

export const artifacts = join(process.env.OSTREL_ARTIFACTS || join(repoRoot, 'artifacts'), 'e2e');

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the end-to-end tests through tests/e2e/run.sh`);
  return value;
}

/** The service the runner started: its origin and the demo account printed at its first start. */
export function service() {
  return {
    origin: required('OSTREL_E2E_ORIGIN'),
    spki: required('OSTREL_E2E_SPKI'),
    demo: { email: required('OSTREL_E2E_DEMO_EMAIL'), password: required('OSTREL_E2E_DEMO_PASSWORD') }
  };
}

/**
 * Headless Chromium that trusts exactly the service's certificate (by its public key), with
 * certificate checks otherwise left on.
 */
export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.OSTREL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', `--ignore-certificate-errors-spki-list=${service().spki}`]
  });
}

/** A context for the service's origin with no session. */
export function signedOutContext(browser) {
  return browser.newContext({ baseURL: service().origin, acceptDownloads: true, viewport: { width: 1100, height: 800 } });
}

/**
 * A context signed in through POST /api/auth/login, made with the context's own request API so
 * that the session cookie lands in the context. The demo account unless another is given.
 */
export async function signedInContext(browser, account = service().demo) {
  const context = await signedOutContext(browser);
  const response = await context.request.post('/api/auth/login', {
    data: { email: account.email, password: account.password, returnTo: '/' },
    headers: { Origin: service().origin }
  });
  const body = await response.json().catch(() => null);
  if (!response.ok() || body?.success !== true) {
    await context.close();
    throw new Error(`sign-in as ${account.email} answered ${response.status()}: ${JSON.stringify(body)}`);
  }
  return context;
}

/** Saves a full-page screenshot as <artifacts>/e2e/<name>.png and returns its path. */
export async function screenshot(page, name) {
  mkdirSync(artifacts, { recursive: true });
  const file = join(artifacts, `${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

/** The demo workspace of the demo account: its sample project holds five directory organisations. */
export async function demoWorkspace(context) {
  const reply = await context.request.post('/api/demo/seed', { headers: { Origin: service().origin } });
  if (reply.status() !== 200) throw new Error(`the demo seed answered ${reply.status()}`);
  const text = await reply.text();
  if (text.trimStart().startsWith('{')) return JSON.parse(text);
  const done = text
    .split('\n')
    .filter((line) => line.startsWith('data: '))
    .map((line) => JSON.parse(line.slice(6)))
    .find((event) => event.status === 'done');
  if (!done) throw new Error(`the demo seed did not finish:\n${text}`);
  return done;
}

/** The text of the newest mail to `email` whose subject holds `subject`, read from the service's outbox page. */
export async function outboxMail(context, email, subject) {
  const outbox = await context.newPage();
  try {
    await outbox.goto('/outbox');
    const row = outbox.locator('tr', { hasText: email }).filter({ hasText: subject }).first();
    await row.waitFor();
    await row.getByRole('link').first().click();
    return await outbox.locator('body').innerText();
  } finally {
    await outbox.close();
  }
}

/** The six-digit code a sign-up mailed to `email`: on one machine the outbox is where a new user finds it. */
export async function verificationCode(context, email) {
  const text = await outboxMail(context, email, 'Your Ostrel verification code');
  const code = /^\s*(\d{6})\s*$/m.exec(text)?.[1];
  if (!code) throw new Error(`no six-digit code in the mail:\n${text}`);
  return code;
}
