// Sums every suite's result file into the one line `make test` ends with.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
const expected = (process.env.OSTREL_EXPECTED_SUITES ?? '').split(',').filter(Boolean);
let passed = 0;
let failed = 0;
const seen = new Set();

function count(file) {
  const text = readFileSync(join(dir, file), 'utf8');
  if (file.endsWith('.gtest.json')) {
    const report = JSON.parse(text);
    const failures = report.failures + (report.errors ?? 0);
    return [report.tests - failures - (report.disabled ?? 0), failures];
  }
  if (file.endsWith('.vitest.json')) {
    const report = JSON.parse(text);
    // A file that fails to load counts as a failure even though it ran no test.
    const broken = report.testResults.filter((r) => r.status === 'failed' && r.assertionResults.length === 0).length;
    return [report.numPassedTests, report.numFailedTests + broken];
  }
  if (file.endsWith('.count.json')) {
    const report = JSON.parse(text);
    return [report.passed, report.failed];
  }
  if (file.endsWith('.tap')) {
    const pass = /^# pass (\d+)$/m.exec(text);
    const fail = /^# fail (\d+)$/m.exec(text);
    if (!pass || !fail) return [0, 1];
    return [Number(pass[1]), Number(fail[1])];
  }
  return null;
}

for (const file of readdirSync(dir).sort()) {
  let result;
  try {
    result = count(file);
  } catch (error) {
    console.error(`${file}: unreadable result (${error.message})`);
    result = [0, 1];
  }
  if (!result) continue;
  seen.add(file.split('.')[0]);
  console.log(`${file.split('.')[0].padEnd(16)} ${result[0]} passed, ${result[1]} failed`);
  passed += result[0];
  failed += result[1];
}
for (const suite of expected) {
  if (!seen.has(suite)) {
    console.log(`${suite.padEnd(16)} produced no results`);
    failed += 1;
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
