#!/usr/bin/env node
// Publishes a desktop release to a service's data directory: packs the application folder into a
// .tar.gz, signs it with minisign, and writes the update manifest (`releases/latest.json`) that
// GET /api/desktop-updates/latest.json serves.
//
//   node tools/release/release.mjs --app-dir build/bin --version 0.2.13 \
//     --secret-key ~/.config/ostrel-release/minisign.key --data-dir ~/.local/share/ostrel-service \
//     [--notes "What changed" | --notes-file notes.txt] [--origin https://localhost:8443] \
//     [--target linux-x86_64] [--public-key ~/.config/ostrel-release/minisign.pub]
//
// The secret key stays outside the repository: a key inside it is refused. Make a key pair once
// with `minisign -G -p minisign.pub -s minisign.key`, and build the host with
// `-DOSTREL_UPDATER_PUBKEY=$(base64 -w0 minisign.pub)` so it trusts that key.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, realpathSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, relative, resolve, isAbsolute } from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SEMVER = /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?(\+[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?$/;
const ARCH = { x64: 'x86_64', arm64: 'aarch64', ia32: 'i686', arm: 'armv7', riscv64: 'riscv64' };

function fail(message) {
  console.error(`release: ${message}`);
  process.exit(1);
}

function parseArguments(argv) {
  const known = ['app-dir', 'version', 'secret-key', 'data-dir', 'notes', 'notes-file', 'origin', 'target', 'public-key'];
  const options = {};
  for (let i = 0; i < argv.length; i += 1) {
    const name = argv[i].replace(/^--/, '');
    if (!argv[i].startsWith('--') || !known.includes(name)) fail(`unknown argument ${argv[i]}`);
    if (i + 1 >= argv.length) fail(`--${name} needs a value`);
    options[name] = argv[(i += 1)];
  }
  for (const required of ['app-dir', 'version', 'secret-key', 'data-dir']) {
    if (!options[required]) fail(`--${required} is required`);
  }
  return options;
}

function inside(folder, path) {
  const rel = relative(folder, path);
  return rel === '' || (!rel.startsWith('..') && !isAbsolute(rel));
}

// Replaces a file in one step, so the service never serves half of it.
function writeAtomically(file, data) {
  const temporary = join(dirname(file), `.${basename(file)}.${process.pid}.tmp`);
  writeFileSync(temporary, data, { mode: 0o644 });
  renameSync(temporary, file);
}

function readManifest(file) {
  try {
    return JSON.parse(readFileSync(file, 'utf8'));
  } catch {
    return null;
  }
}

function main() {
  const options = parseArguments(process.argv.slice(2));
  const version = options.version.replace(/^v+/, '');
  if (!SEMVER.test(version)) fail(`${options.version} is not a semantic version (MAJOR.MINOR.PATCH)`);

  const appDir = resolve(options['app-dir']);
  if (!existsSync(appDir) || !statSync(appDir).isDirectory()) fail(`${appDir} is not a folder`);
  // The installed application restarts by running `ostrel` again from its folder.
  const executable = join(appDir, 'ostrel');
  if (!existsSync(executable) || !statSync(executable).isFile() || (statSync(executable).mode & 0o100) === 0) {
    fail(`${appDir} holds no ostrel executable`);
  }
  const secretKey = resolve(options['secret-key']);
  if (!existsSync(secretKey)) fail(`no secret key at ${secretKey}`);
  if (inside(realpathSync(repoRoot), realpathSync(secretKey))) {
    fail('the secret key must be kept outside the repository');
  }
  const target = options.target ?? `linux-${ARCH[process.arch] ?? process.arch}`;
  if (!/^[a-z0-9_-]+$/.test(target)) fail(`${target} is not a target key`);
  const origin = (options.origin ?? 'https://localhost:8443').replace(/\/+$/, '');
  if (!/^https:\/\//.test(origin)) fail('--origin must be an https origin');
  const notes = options['notes-file'] ? readFileSync(options['notes-file'], 'utf8').trim() : (options.notes ?? '');

  const releases = join(resolve(options['data-dir']), 'releases');
  mkdirSync(releases, { recursive: true });
  const name = `ostrel-${version}-${target}.tar.gz`;
  const work = mkdtempSync(join(tmpdir(), 'ostrel-release-'));
  try {
    // One top-level folder, files owned by nobody in particular, in a stable order.
    const archive = join(work, name);
    execFileSync('tar', ['--sort=name', '--owner=0', '--group=0', '--numeric-owner', '-C', dirname(appDir), '-czf', archive, basename(appDir)], {
      stdio: 'inherit'
    });
    const signatureFile = `${archive}.minisig`;
    // minisign asks for the key's password on the terminal when it has one.
    execFileSync('minisign', ['-S', '-s', secretKey, '-m', archive, '-x', signatureFile, '-t', `ostrel ${version} ${name}`], {
      stdio: 'inherit'
    });
    if (options['public-key']) {
      execFileSync('minisign', ['-V', '-q', '-p', resolve(options['public-key']), '-m', archive, '-x', signatureFile], { stdio: 'inherit' });
    }
    const signature = readFileSync(signatureFile).toString('base64');
    writeAtomically(join(releases, name), readFileSync(archive));

    const manifestFile = join(releases, 'latest.json');
    const previous = readManifest(manifestFile);
    // Another target of the same version joins the release; a new version replaces it.
    const platforms = previous && previous.version === version && previous.platforms ? previous.platforms : {};
    platforms[target] = { url: `${origin}/api/desktop-updates/files/${encodeURIComponent(name)}`, signature };
    const manifest = { version, notes, pub_date: new Date().toISOString().replace(/\.\d{3}Z$/, 'Z'), platforms };
    writeAtomically(manifestFile, `${JSON.stringify(manifest, null, 2)}\n`);
    console.log(`release: published ${version} for ${target} in ${releases}`);
  } catch (error) {
    fail(error.message);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

main();
