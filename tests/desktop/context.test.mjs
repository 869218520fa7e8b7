import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { startService } from '../e2e/service.mjs';
import { brightness, findWindow, freshHome, screenshot, startHost, waitFor, windowGeometry } from './harness.mjs';
import { desktopSignInLink, signedInSession } from './service-calls.mjs';

// Signs a fresh desktop app in through the stand-in provider and the deep link that a second
// launch hands over, landing on `returnTo`.
async function signedInHost(t, service, { env, returnTo }) {
  const home = freshHome();
  const serviceEnv = { OSTREL_SERVICE_ORIGIN: service.origin, OSTREL_SERVICE_CA: service.certFile, ...env };
  const running = startHost({ home, env: serviceEnv, startPath: '/dev/components' });
  t.after(() => running.stop());
  await waitFor('the page to listen for links', () => running.output().includes('Desktop deep link listeners initialized'));
  const link = await desktopSignInLink(service, returnTo);
  const second = startHost({ home, env: serviceEnv, args: [link] });
  t.after(() => second.stop());
  assert.deepEqual(await second.exited, { code: 0, signal: null }, second.output());
  return running;
}

// The page's service calls cross the host's channel; the test log names each one.
function fetched(host, path) {
  return host.logEntries().some((entry) => entry.command === 'plugin:http|fetch' && entry.ok && entry.url?.includes(path));
}

test('the desktop app opens a project in its shell, in both colour schemes', async (t) => {
  const service = await startService();
  t.after(() => service.stop());

  const call = await signedInSession(service);
  const organisation = await call('POST', '/api/organisations', {
    name: 'Desktop Harbour Builders',
    description: '',
    businessNumber: '',
    accountType: 'host',
    termsVersion: '2026-01'
  });
  assert.equal(organisation.status, 200, JSON.stringify(organisation.body));
  const organisationId = organisation.body.data.id;
  const project = await call('POST', '/api/add-project', {
    name: 'Quayside Tower',
    organisationId,
    projectValue: '12500000',
    projectCurrency: 'AUD'
  });
  assert.equal(project.status, 200, JSON.stringify(project.body));
  const { projectId } = project.body;
  const projectPath = `/${organisationId}/${projectId}/dashboard`;

  for (const [scheme, env, looks] of [
    ['light', {}, (value) => value > 200],
    ['dark', { GTK_THEME: 'Adwaita:dark' }, (value) => value < 60]
  ]) {
    await t.test(`${scheme}`, async (st) => {
      const host = await signedInHost(st, service, { env, returnTo: projectPath });
      await waitFor('the project layout', () => fetched(host, `/api/project/${organisationId}/${projectId}/layout`)).catch((error) => {
        throw new Error(`${error.message}\n${host.output()}`);
      });
      assert.ok(fetched(host, `/api/organisation/${organisationId}/layout`), 'the organisation layout loaded too');
      await sleep(2000);
      const id = findWindow(host.child.pid);
      const file = screenshot(`project-shell-${scheme}`);
      const { x, y, width, height } = windowGeometry(id);
      // A point of the page's own background, right of the sidebar and below the header.
      const value = brightness(file, x + width - 40, y + height - 40);
      assert.ok(looks(value), `background brightness ${value}`);
      assert.equal((await host.stop()).code, 0, host.output());
    });
  }
});
