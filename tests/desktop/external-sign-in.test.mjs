import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { startService } from '../e2e/service.mjs';
import { emitted, freshHome, screenshot, startHost, waitFor } from './harness.mjs';
import { desktopSignInLink } from './service-calls.mjs';

const REPORT = 'ostrel-test://service-checks';

test('an external sign-in that ends in the system browser signs the desktop app in, and it stays signed in', async (t) => {
  const service = await startService();
  t.after(() => service.stop());
  const home = freshHome();
  const env = { OSTREL_SERVICE_ORIGIN: service.origin, OSTREL_SERVICE_CA: service.certFile };
  const checkPage = (phase) => `/dev/service-check?${new URLSearchParams({ phase, email: service.email })}`;

  const running = startHost({ home, env, startPath: '/dev/components' });
  t.after(() => running.stop());
  await waitFor('the page to listen for links', () => running.output().includes('Desktop deep link listeners initialized')).catch(
    (error) => {
      throw new Error(`${error.message}\n${running.output()}`);
    }
  );

  // The native callback page opens this link; the system hands it to a second launch.
  const link = await desktopSignInLink(service, checkPage('second'));
  const second = startHost({ home, env, args: [link] });
  t.after(() => second.stop());
  assert.deepEqual(await second.exited, { code: 0, signal: null }, second.output());

  const report = await waitFor('the signed-in page to report', () => emitted(running, REPORT, (payload) => payload.phase === 'second')).catch(
    (error) => {
      throw new Error(`${error.message}\n${running.output()}`);
    }
  );
  for (const check of report.payload.results) assert.ok(check.passed, `after the exchange: ${check.name}: ${check.detail}`);
  // The page's requests cross the host's channel, whose cookie jar now holds the session.
  assert.ok(
    running.logEntries().some((entry) => entry.command === 'plugin:http|fetch' && entry.ok),
    'requests went through the host channel'
  );
  await sleep(1000);
  screenshot('external-sign-in-finished');
  assert.equal((await running.stop()).code, 0, running.output());

  // The session lives in the host's cookie jar, so the next start is still signed in. (Both runs
  // write the same test log: the restart reports under its own phase name.)
  const next = startHost({ home, env, startPath: checkPage('restarted') });
  t.after(() => next.stop());
  const again = await waitFor('the restarted page to report', () => emitted(next, REPORT, (payload) => payload.phase === 'restarted')).catch(
    (error) => {
      throw new Error(`${error.message}\n${next.output()}`);
    }
  );
  for (const check of again.payload.results) assert.ok(check.passed, `after a restart: ${check.name}: ${check.detail}`);
  assert.equal((await next.stop()).code, 0, next.output());
});
