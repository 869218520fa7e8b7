// Builds assets/favicon.ico from the product mark: headless Chromium draws the SVG at each icon
// size, and the PNGs are packed into one ICO (PNG entries, which every current system reads).
// Run once after the mark changes: node client/tools/make-favicon.mjs

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const assets = new URL('../../assets/', import.meta.url);
const mark = readFileSync(new URL('favicon.svg', assets), 'utf8');
const sizes = [16, 32, 48];
const work = mkdtempSync(join(tmpdir(), 'favicon-'));

function render(size) {
  const page = join(work, `${size}.html`);
  const png = join(work, `${size}.png`);
  const svg = mark.replace(/width="48" height="48"/, `width="${size}" height="${size}"`);
  writeFileSync(page, `<!doctype html><style>html,body{margin:0;background:transparent}svg{display:block}</style>${svg}`);
  execFileSync(
    'chromium',
    [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--hide-scrollbars',
      '--force-device-scale-factor=1',
      '--default-background-color=00000000',
      `--window-size=${size},${size}`,
      `--screenshot=${png}`,
      `file://${page}`
    ],
    { stdio: 'ignore' }
  );
  return readFileSync(png);
}

function ico(images) {
  const header = Buffer.alloc(6);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2); // icon
  header.writeUInt16LE(images.length, 4);
  const entries = [];
  let offset = 6 + 16 * images.length;
  for (const { size, png } of images) {
    const entry = Buffer.alloc(16);
    entry.writeUInt8(size >= 256 ? 0 : size, 0);
    entry.writeUInt8(size >= 256 ? 0 : size, 1);
    entry.writeUInt8(0, 2); // no palette
    entry.writeUInt8(0, 3);
    entry.writeUInt16LE(1, 4); // colour planes
    entry.writeUInt16LE(32, 6); // bits per pixel
    entry.writeUInt32LE(png.length, 8);
    entry.writeUInt32LE(offset, 12);
    offset += png.length;
    entries.push(entry);
  }
  return Buffer.concat([header, ...entries, ...images.map(({ png }) => png)]);
}

try {
  const images = sizes.map((size) => ({ size, png: render(size) }));
  writeFileSync(new URL('favicon.ico', assets), ico(images));
  console.log(`assets/favicon.ico: ${sizes.join(', ')} px`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
