import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { startService } from '../e2e/service.mjs';
import { emitted, freshHome, screenshot, startHost, waitFor } from './harness.mjs';

const REPORT = 'ostrel-test://service-checks';

test('the desktop app signs in to the local service, stores a file and stays signed in', async (t) => {
  const service = await startService();
  t.after(() => service.stop());
  const home = freshHome();
  const env = { OSTREL_SERVICE_ORIGIN: service.origin, OSTREL_SERVICE_CA: service.certFile };
  const query = (phase) =>
    `/dev/service-check?${new URLSearchParams({ phase, email: service.email, password: service.password })}`;

  const run = async (phase) => {
    const host = startHost({ home, env, startPath: query(phase) });
    try {
      const report = await waitFor(`the ${phase} run's report`, () => emitted(host, REPORT, (payload) => payload.phase === phase)).catch((error) => {
        throw new Error(`${error.message}\n${host.output()}`);
      });
      for (const check of report.payload.results) assert.ok(check.passed, `${phase}: ${check.name}: ${check.detail}`);
      // Give the splash time to fade before the picture.
      await sleep(1000);
      screenshot(`service-checks-${phase}`);
      return report.payload.results;
    } finally {
      const { code } = await host.stop();
      assert.equal(code, 0, host.output());
    }
  };

  assert.equal((await run('first')).length, 4);
  assert.equal((await run('second')).length, 1);
});
