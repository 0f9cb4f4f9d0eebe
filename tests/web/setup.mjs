// The browser test's set-up, all in one place: the built site served on 127.0.0.1 by the game's
// own server script, Debian's Chromium started headless through puppeteer-core, a phone's screen
// and touch, and the helpers that read the page (its figures, IndexedDB, screenshots).
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');
export const site = process.env.CASHFALL_WEB_SITE || path.join(repo, 'build-web', 'site');
// The money a new game starts with, from the shipped tuning record, so a check for "a fresh game"
// follows the tuning instead of a number written here.
export const newGameMoney = JSON.parse(readFileSync(path.join(repo, 'assets', 'PlayerData.json'), 'utf8')).initMoney;
export const chromiumPath = process.env.CASHFALL_CHROMIUM || '/usr/bin/chromium';
// A phone held upright: CSS pixels, pixel ratio and touch of a common large Android phone.
export const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36';

// The game's server on a free port of 127.0.0.1; resolves to { url, stop }.
export function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(repo, 'scripts', 'web-serve.py'), site, '--host', '127.0.0.1', '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    // The server goes with this process, however it ends.
    process.on('exit', () => server.kill());
    for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ url: m[0], stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`web-serve.py ended (${code}) before listening: ${out}`)));
  });
}

// Chromium headless, or { skip: reason } where it cannot start on this machine.
export async function startBrowser() {
  if (!existsSync(chromiumPath)) return { skip: `no Chromium at ${chromiumPath} (package chromium)` };
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  // Chromium's sandbox refuses to run as root; elsewhere it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, args, protocolTimeout: 120000 });
    return { browser };
  } catch (e) {
    return { skip: `Chromium could not start: ${e.message.split('\n')[0]}` };
  }
}

export async function phonePage(browser, log) {
  const page = await browser.newPage();
  await page.setUserAgent(phoneAgent);
  await page.setViewport(phone);
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  return page;
}

// Waits until the game has drawn and published at least `frames` more frames than `after`.
export async function waitFrames(page, frames, after = 0, timeout = 60000) {
  await page.waitForFunction((n) => window.cashfallStats && window.cashfallStats.frames >= n,
    { timeout, polling: 100 }, after + frames);
  return page.evaluate(() => ({ ...window.cashfallStats }));
}

export const stats = (page) => page.evaluate(() => ({ ...window.cashfallStats }));

// Puts another tab of `browser` in front of `page` once the page has drawn 30 more frames.
// Resolves to { shown: the page's figures just before, show(): closes that tab and brings the page
// back }, or to { skip: reason } where this Chromium keeps a tab behind another one visible.
export async function hideTab(browser, page) {
  const shown = await waitFrames(page, 30, (await stats(page)).frames);
  const other = await browser.newPage();
  await other.bringToFront();
  const state = await page.evaluate(() => document.visibilityState);
  if (state !== 'hidden') {
    await other.close();
    return { skip: `this Chromium keeps a background tab ${state}` };
  }
  return { shown, show: async () => { await other.close(); await page.bringToFront(); } };
}

// Where the game's 9:16 field view lies in a screen of w x h: the game fills the whole screen,
// fitting that view in whole; a taller screen shows more above it (the view keeps to the bottom,
// with the tray and the buttons), a wider one more at its sides. { x, y, w, h } from the top left.
export function fieldView(w, h) {
  let vw = w, vh = w * 16 / 9;
  if (vh > h) { vh = h; vw = h * 9 / 16; }
  return { x: (w - vw) / 2, y: h - vh, w: vw, h: vh };
}

// A point of the game's 9:16 field view, given as fractions of its width and height from the top
// left, in CSS pixels of the page.
export async function pictureToPage(page, fx, fy) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  const v = fieldView(box.w, box.h);
  return { x: box.x + v.x + fx * v.w, y: box.y + v.y + fy * v.h };
}

// A finger's tap: down, held a few frames as a real one is, and up.
export async function tap(page, fx, fy) {
  const p = await pictureToPage(page, fx, fy);
  const finger = await page.touchscreen.touchStart(p.x, p.y);
  await new Promise((ok) => setTimeout(ok, 100));
  await finger.end();
}

// The save store's folder as the page keeps it in IndexedDB (one entry per file, by path).
export const saveFolder = '/libsdl/Cashfall/Cashfall/saves';

// Runs in the page: the IndexedDB entries under the save folder, or writes some. Entries are
// { path: text } for files; `write` adds the folders a file needs.
export function idb(page, write) {
  return page.evaluate(async (folder, write) => {
    const db = await new Promise((ok, fail) => {
      const req = indexedDB.open('/libsdl', 21);
      req.onupgradeneeded = () => {
        const store = req.result.createObjectStore('FILE_DATA');
        store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = () => ok(req.result);
      req.onerror = () => fail(req.error);
    });
    const done = (tx) => new Promise((ok, fail) => { tx.oncomplete = ok; tx.onerror = () => fail(tx.error); });
    if (write) {
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      let dir = '';
      for (const part of folder.split('/').filter(Boolean)) {
        dir += '/' + part;
        if (dir !== '/libsdl') store.put({ timestamp: new Date(), mode: 0o40777 }, dir);
      }
      for (const [name, text] of Object.entries(write))
        store.put({ timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode(text) }, folder + '/' + name);
      await done(tx);
      db.close();
      return null;
    }
    const tx = db.transaction(['FILE_DATA'], 'readonly');
    const out = {};
    const cursor = tx.objectStore('FILE_DATA').openCursor();
    await new Promise((ok, fail) => {
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return ok();
        if (String(c.key).startsWith(folder + '/') && c.value.contents)
          out[String(c.key).slice(folder.length + 1)] = new TextDecoder().decode(c.value.contents);
        c.continue();
      };
      cursor.onerror = () => fail(cursor.error);
    });
    db.close();
    return out;
  }, saveFolder, write || null);
}

// A page screenshot as { width, height, rgba } (8-bit RGBA, as puppeteer writes it).
export async function screenshot(page, file) {
  const png = await page.screenshot(file ? { path: file } : {});
  return decodePng(Buffer.from(png));
}

export function decodePng(buf) {
  let at = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const type = buf.toString('ascii', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      colorType = data[9];
      if (data[8] !== 8 || data[12] !== 0) throw new Error('screenshot: only 8-bit, non-interlaced PNG is read');
    } else if (type === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const channels = { 2: 3, 6: 4 }[colorType];
  if (!channels) throw new Error(`screenshot: PNG colour type ${colorType} is not read`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    for (let k = 0; k < 3; k++) rgba[i * 4 + k] = px[i * channels + k];
    rgba[i * 4 + 3] = channels === 4 ? px[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// The rows of a phone screenshot between fractions y0 and y1 of the field view's height, in device
// pixels; `fromTop` measures them from the screen's top edge instead, where the HUD keeps.
export function viewRows(y0, y1, fromTop = false) {
  const scale = phone.deviceScaleFactor;
  const v = fieldView(phone.width, phone.height);
  const origin = fromTop ? 0 : v.y;
  return [Math.round((origin + y0 * v.h) * scale), Math.round((origin + y1 * v.h) * scale)];
}

// Pixels of the part of the picture between fractions y0 and y1 of the field view's height (from
// the screen's top with `fromTop`) whose colour passes `test(r, g, b)`, and the number of
// distinct colours there.
export function region(shot, page, y0, y1, test = () => true, fromTop = false) {
  const [top, bottom] = viewRows(y0, y1, fromTop);
  let count = 0;
  const colours = new Set();
  for (let y = Math.max(0, top); y < Math.min(shot.height, bottom); y++) {
    for (let x = 0; x < shot.width; x++) {
      const i = (y * shot.width + x) * 4;
      const r = shot.rgba[i], g = shot.rgba[i + 1], b = shot.rgba[i + 2];
      colours.add((r << 16) | (g << 8) | b);
      if (test(r, g, b)) count++;
    }
  }
  return { count, colours: colours.size };
}

// The responses a page gets while it is recorded: { url, status, encoding, type, cache,
// encodedBytes (as sent: Content-Length), decodedBytes (as the page reads them) } each.
export function recordResponses(page) {
  const list = [], pending = [];
  const listener = (response) => {
    if (response.request().method() !== 'GET' || response.status() !== 200 || !/^https?:/.test(response.url())) return;
    const h = response.headers();
    pending.push(response.buffer().then((body) => list.push({
      url: response.url(), status: response.status(), encoding: h['content-encoding'] || null,
      type: h['content-type'] || '', cache: h['cache-control'] || '',
      encodedBytes: Number(h['content-length'] || body.length), decodedBytes: body.length,
    })).catch(() => {}));
  };
  page.on('response', listener);
  return { list, stop: () => { page.off('response', listener); return Promise.all(pending); } };
}
