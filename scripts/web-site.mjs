// Lays out the browser build's static site from the program files and the page (web/shell):
//   node scripts/web-site.mjs PROGRAM_DIR SHELL_DIR ICON_DIR OUT_DIR [LOADING_FONT FONT_LICENSE [LATE_DIR]]
// Every file but the page itself (index.html), its manifest and the service worker gets its
// content hash in its name, so a server may let browsers keep it for a year: a new build is new
// names. The page's references are rewritten to those names, and the loader learns each file's
// size for its progress bar. Beside every file that compresses, a brotli (.br) and a gzip (.gz)
// copy are written for servers that send them as the browser asks. LOADING_FONT, where given and
// present, is inlined into the page for its loading screen, with its licence beside the page.
// LATE_DIR's files (assets the game can start without: its sounds) go into one more file,
// cashfall-late.data, that the page fetches after the first frame and places under the assets
// folder; the loader learns where each file lies in it and the folders it fills.
// Prints the sizes it wrote.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [programDir, shellDir, iconDir, out, loadingFont, fontLicense, lateDir] = process.argv.slice(2);
if (!out) {
  console.error('usage: web-site.mjs PROGRAM_DIR SHELL_DIR ICON_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(out, { recursive: true });

const read = (dir, name) => readFileSync(path.join(dir, name));
const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
const hashedName = (name, bytes) => {
  const ext = path.extname(name);
  return `${name.slice(0, -ext.length)}.${hashOf(bytes)}${ext}`;
};
const written = new Map();  // name -> bytes
const put = (name, bytes) => written.set(name, Buffer.from(bytes));

// Swaps each known file name in a text for its hashed name; a name stands alone (not inside a
// longer name such as cashfall.data.br).
function rename(text, names) {
  for (const [from, to] of names) {
    const escaped = from.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    text = text.replace(new RegExp(`(?<![\\w.-])${escaped}(?![\\w.-])`, 'g'), to);
  }
  return text;
}

const names = new Map();
const program = {};
for (const [key, name] of [['js', 'cashfall.js'], ['wasm', 'cashfall.wasm'], ['data', 'cashfall.data']]) {
  const bytes = read(programDir, name);
  const hashed = hashedName(name, bytes);
  names.set(name, hashed);
  program[key] = { url: hashed, size: bytes.length };
  put(hashed, bytes);
}
// The late files, one after another in name order, each as [path under the assets folder, start, end].
if (lateDir && existsSync(lateDir)) {
  const walk = (dir) => readdirSync(dir).sort().flatMap((n) => {
    const at = path.join(dir, n);
    return statSync(at).isDirectory() ? walk(at) : [at];
  });
  const parts = [], list = [];
  let offset = 0;
  for (const file of walk(lateDir)) {
    const bytes = readFileSync(file);
    list.push([path.relative(lateDir, file).split(path.sep).join('/'), offset, offset + bytes.length]);
    parts.push(bytes);
    offset += bytes.length;
  }
  if (list.length) {
    const bytes = Buffer.concat(parts);
    const hashed = hashedName('cashfall-late.data', bytes);
    names.set('cashfall-late.data', hashed);
    // The game waits on whole folders: a late file must lie in one.
    const loose = list.find(([p]) => !p.includes('/'));
    if (loose) throw new Error(`${lateDir}: ${loose[0]} lies in no folder`);
    const folders = [...new Set(list.map(([p]) => p.split('/')[0]))];
    program.late = { url: hashed, size: bytes.length, files: list, folders };
    put(hashed, bytes);
  }
}
for (const name of ['icon-192.png', 'icon-512.png']) {
  const bytes = read(iconDir, name);
  names.set(name, hashedName(name, bytes));
  put(names.get(name), bytes);
}

// The loader learns the program's files (their names and sizes) and is hashed in turn.
const placeholder = '"@CASHFALL_FILES@"';
let loader = read(shellDir, 'loader.js').toString();
if (!loader.includes(placeholder)) throw new Error(`loader.js: no ${placeholder} to fill`);
loader = loader.replace(placeholder, JSON.stringify(program));
names.set('loader.js', hashedName('loader.js', loader));
put(names.get('loader.js'), loader);

put('manifest.webmanifest', rename(read(shellDir, 'manifest.webmanifest').toString(), names));
// The loading screen's font: a few kilobytes, inlined so the screen draws in it at once.
let page = rename(read(shellDir, 'index.html').toString(), names);
const fontSlot = '/*@CASHFALL_LOADING_FONT@*/';
if (!page.includes(fontSlot)) throw new Error(`index.html: no ${fontSlot} to fill`);
let fontFace = '';
if (loadingFont && existsSync(loadingFont)) {
  const licence = fontLicense ? path.basename(fontLicense) : '';
  if (licence) put(licence, readFileSync(fontLicense));
  fontFace = `/* The game's display font${licence ? ` (licence: ${licence})` : ''}, only the characters this screen shows. */\n` +
    `  @font-face { font-family: "Cashfall Display"; font-weight: 100 900; ` +
    `src: url(data:font/otf;base64,${readFileSync(loadingFont).toString('base64')}) format("opentype"); }`;
}
put('index.html', page.replace(fontSlot, fontFace));

// The offline copy's version: a new build is a new service worker, which replaces the old copy.
const offline = ['./', 'index.html', 'manifest.webmanifest', ...[...names.values()]];
const version = hashOf(Buffer.concat(offline.map((n) => Buffer.concat([Buffer.from(n), written.get(n) || Buffer.alloc(0)]))));
let sw = read(shellDir, 'sw.js').toString();
for (const [key, value] of [['"@CASHFALL_BUILD@"', JSON.stringify(version)], ['"@CASHFALL_OFFLINE@"', JSON.stringify(offline)]]) {
  if (!sw.includes(key)) throw new Error(`sw.js: no ${key} to fill`);
  sw = sw.replace(key, value);
}
put('sw.js', sw);

// Compressed copies where they pay: text and the program; PNG is compressed already.
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.json', '.svg', '.txt']);
const rows = [];
let totals = { raw: 0, br: 0, gz: 0 };
for (const [name, bytes] of written) {
  writeFileSync(path.join(out, name), bytes);
  let br = bytes.length, gz = bytes.length;
  if (compressible.has(path.extname(name))) {
    const brotli = zlib.brotliCompressSync(bytes, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
    const gzip = zlib.gzipSync(bytes, { level: 9 });
    if (brotli.length < bytes.length) { writeFileSync(path.join(out, name + '.br'), brotli); br = brotli.length; }
    if (gzip.length < bytes.length) { writeFileSync(path.join(out, name + '.gz'), gzip); gz = gzip.length; }
  }
  rows.push([name, bytes.length, br, gz]);
  totals = { raw: totals.raw + bytes.length, br: totals.br + br, gz: totals.gz + gz };
}
const kb = (n) => (n / 1024).toFixed(1).padStart(8) + ' KiB';
for (const [name, raw, br, gz] of rows) console.error(`web-site: ${name.padEnd(34)} ${kb(raw)}  brotli ${kb(br)}  gzip ${kb(gz)}`);
console.error(`web-site: ${'whole site'.padEnd(34)} ${kb(totals.raw)}  brotli ${kb(totals.br)}  gzip ${kb(totals.gz)}`);
