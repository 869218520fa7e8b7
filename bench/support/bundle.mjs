// What the client-module benchmarks share: the client's packages, the command-line options, a
// seeded random source, the machine's load and reference loop, and bundling a few of the client's
// TypeScript modules on the fly with the client's esbuild to import them in Node.

import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { performance } from 'node:perf_hooks';

export const clientDir = new URL('../../client/', import.meta.url).pathname;
/** `require` as the client resolves it, for packages the client installed. */
export const clientRequire = createRequire(join(clientDir, 'package.json'));

/** The value after `--name` on the command line, or `fallback`. */
export function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  return index > 0 && process.argv[index + 1] ? process.argv[index + 1] : fallback;
}

/** A seeded random source in [0, 1), so every run measures the same input. */
export function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** The machine's load averages, as the benchmarks print them. */
export const loadAverage = () =>
  loadavg()
    .map((value) => value.toFixed(2))
    .join(' ');

/** A fixed amount of plain work, to compare machines. */
export function referenceLoop() {
  const start = performance.now();
  let sum = 0;
  for (let index = 0; index < 1e8; index += 1) sum += index;
  return { ms: performance.now() - start, sum };
}

/**
 * Bundles `entry` (TypeScript that re-exports modules) as if it stood in `client/<folder>`, and
 * imports the bundle. `name` names the entry and the temporary folder; `plugins` go to esbuild.
 */
export async function bundleClientModules({ name, folder, entry, plugins = [] }) {
  const esbuild = clientRequire('esbuild');
  const result = await esbuild.build({
    stdin: { contents: entry, resolveDir: join(clientDir, folder), loader: 'ts', sourcefile: `${name}-entry.ts` },
    bundle: true,
    format: 'esm',
    platform: 'node',
    write: false,
    logLevel: 'error',
    ...(plugins.length > 0 ? { plugins } : {})
  });
  const temporary = mkdtempSync(join(tmpdir(), `${name}-`));
  const file = join(temporary, 'bundle.mjs');
  writeFileSync(file, result.outputFiles[0].text);
  try {
    return await import(pathToFileURL(file).href);
  } finally {
    rmSync(temporary, { recursive: true, force: true });
  }
}
