// Measures the browser version in headless Chromium as a phone (not a test: figures to report).
//   node tests/web/measure.mjs SAVE_DIR FRAMES
// CASHFALL_MEASURE_RATES="1,4" picks the throttling rates ("" none: only the start and sizes);
// CASHFALL_WEB_ARGS adds game options; CASHFALL_STRESS_BALLS=N opens the page with ?stress-balls=N
// (N balls kept alive).
// Lays the save records of SAVE_DIR in IndexedDB, lets the autoplay bot play FRAMES frames, once
// at full speed and once under 4x CPU throttling, and prints the page's frame figures; then the
// time from navigation to the first drawn frame on a fresh visit (also under Lighthouse's mobile
// network and CPU throttling), and the site's sizes with its brotli and gzip copies.
// Beside the page's own frame figures it prints the main thread's time per frame as DevTools
// counts it (Performance.getMetrics: all tasks, and of them script), over the same frames.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import * as web from './setup.mjs';

const [saveDir, framesArg] = process.argv.slice(2);
const frames = Number(framesArg || 3600);
const rates = (process.env.CASHFALL_MEASURE_RATES ?? '1,4').split(',').filter(Boolean).map(Number);
const extraArgs = (process.env.CASHFALL_WEB_ARGS || '').split(' ').filter(Boolean);
const stressBalls = process.env.CASHFALL_STRESS_BALLS || '';
if (stressBalls && !/^[0-9]+$/.test(stressBalls)) {
  console.error(`CASHFALL_STRESS_BALLS: ${stressBalls} is not a number of balls`);
  process.exit(2);
}
const pageQuery = stressBalls ? `?stress-balls=${stressBalls}` : '';
const records = {};
if (saveDir)
  for (const f of readdirSync(saveDir)) if (f.endsWith('.json')) records[f] = readFileSync(path.join(saveDir, f), 'utf8');

const server = await web.startServer();
const { browser, skip } = await web.startBrowser();
if (skip) {
  console.log(`not measured: ${skip}`);
  process.exit(0);
}

async function play(rate) {
  const context = await browser.createBrowserContext();
  const log = [];
  const page = await web.phonePage(context, log);
  await page.goto(server.url + 'manifest.webmanifest');
  if (saveDir) await web.idb(page, records);
  await page.evaluateOnNewDocument((extra) => { window.cashfallArguments = ['--autoplay', ...extra]; }, extraArgs);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await cdp.send('Performance.enable');
  const metrics = async () => {
    const { metrics: list } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(list.map((m) => [m.name, m.value]));
  };
  await page.goto(server.url + pageQuery);
  let best = null, last = null, first = null;
  const start = Date.now();
  while (!(last && last.frames >= frames)) {
    await new Promise((ok) => setTimeout(ok, 500));
    last = await web.stats(page);
    if (!last || last.frames === undefined) continue;
    // The main thread's counters from the first published figures on, past loading.
    if (!first) first = { frames: last.frames, m: await metrics() };
    if (!best || last.ballsAlive >= best.ballsAlive) best = last;
  }
  const end = await metrics();
  const counted = last.frames - first.frames;
  const perFrame = (name) => (counted > 0 ? ((end[name] - first.m[name]) * 1000) / counted : NaN);
  const devtools = { frames: counted, taskMs: perFrame('TaskDuration'), scriptMs: perFrame('ScriptDuration') };
  const seconds = (Date.now() - start) / 1000;
  await context.close();
  return { rate, seconds, last, atPeak: best, devtools };
}

// Lighthouse's mobile settings applied to the page (its "devtools" form of the slow 4G profile:
// 562.5 ms request latency, 1474.56 kbit/s down, 675 up, the CPU 4x slower).
async function firstFrame(throttled) {
  const context = await browser.createBrowserContext();
  const page = await web.phonePage(context, []);
  if (throttled) {
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 562.5,
      downloadThroughput: 1474.56 * 1024 / 8, uploadThroughput: 675 * 1024 / 8 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  }
  await page.goto(server.url);
  await page.waitForFunction(() => window.cashfallFirstFrameMs !== undefined, { timeout: 180000 });
  const ms = await page.evaluate(() => window.cashfallFirstFrameMs);
  const tasks = await page.evaluate(() => (window.cashfallLongTasks || [])
    .filter((e) => e.start >= (window.cashfallLoadingShownMs || 0)).map((e) => Math.round(e.ms)));
  await context.close();
  return { ms, tasks };
}

const fmt = (s) => ({ frames: s.frames, balls: s.ballsAlive, peakBalls: s.peakBalls, medianMs: +s.medianMs.toFixed(3),
  p99Ms: +s.p99Ms.toFixed(3), runMedianMs: +s.runMedianMs.toFixed(3), runP99Ms: +s.runP99Ms.toFixed(3), level: s.levelIndex + 1 });
for (const rate of rates) {
  const r = await play(rate);
  console.log(`CPU throttling ${rate}x: ${r.seconds.toFixed(1)} s wall for ${r.last.frames} frames`);
  console.log(`  whole run: ${JSON.stringify(fmt(r.last))}`);
  console.log(`  240 frames around the most balls: ${JSON.stringify(fmt(r.atPeak))}`);
  console.log(`  main thread per frame (DevTools, ${r.devtools.frames} frames): all tasks ` +
    `${r.devtools.taskMs.toFixed(3)} ms, script ${r.devtools.scriptMs.toFixed(3)} ms`);
}
for (const throttled of [false, true]) {
  const firsts = [];
  for (let i = 0; i < 3; i++) firsts.push(await firstFrame(throttled));
  console.log(`navigation to first frame, fresh visit, ${throttled ? "Lighthouse's mobile throttling" : 'unthrottled'}: ` +
    `${firsts.map((f) => Math.round(f.ms)).join(', ')} ms; long tasks after the loading screen drew (ms): ` +
    firsts.map((f) => `[${f.tasks.join(' ')}]`).join(' '));
}
// The site's sizes as written: each file, and its brotli and gzip copies where it has them.
let total = { raw: 0, br: 0, gz: 0 };
const size = (f) => { try { return readFileSync(path.join(web.site, f)).length; } catch { return null; } };
for (const f of readdirSync(web.site).filter((n) => !/\.(br|gz)$/.test(n)).sort()) {
  const raw = size(f), br = size(f + '.br') ?? raw, gz = size(f + '.gz') ?? raw;
  total = { raw: total.raw + raw, br: total.br + br, gz: total.gz + gz };
  console.log(`${f}: ${raw} bytes, brotli ${br}, gzip ${gz}`);
}
console.log(`whole site: ${total.raw} bytes, brotli ${total.br}, gzip ${total.gz}`);
await browser.close();
server.stop();
