// Measures the browser version in headless Chromium as a phone (not a test: figures to report).
//   node tests/web/measure.mjs SAVE_DIR FRAMES
// CASHFALL_MEASURE_RATES="1,4" picks the throttling rates ("" none: only the start and sizes);
// CASHFALL_WEB_ARGS adds game options; CASHFALL_STRESS_BALLS=N opens the page with ?stress-balls=N
// (N balls kept alive); CASHFALL_MEASURE_START=0 leaves out the first-frame visits;
// CASHFALL_MEASURE_FRAME_MS=16.667 gives the game that much time from frame to frame, however
// slowly the browser draws (see fixFrameTime); CASHFALL_PROFILE=N also samples the main thread
// over the counted frames and prints the N functions that take the most time a frame (the
// sampling slows the frames: a separate run); CASHFALL_PROFILE_FILE=PATH also writes that sampled
// profile there (DevTools' .cpuprofile form, one file per throttling rate: PATH-<rate>x.cpuprofile);
// CASHFALL_TRACE_CATEGORIES="gpu,cc" traces those categories too, so that the main thread's time
// by traced event is broken down further.
// Lays the save records of SAVE_DIR in IndexedDB, lets the autoplay bot play FRAMES frames, once
// at full speed and once under 4x CPU throttling, and prints the page's frame figures; then the
// time from navigation to the first drawn frame on a fresh visit (also under Lighthouse's mobile
// network and CPU throttling), and the site's sizes with its brotli and gzip copies.
// Beside the page's own frame figures it prints the main thread's time per frame as DevTools
// counts it (Performance.getMetrics: all tasks, and of them script), over the same frames, and
// from a trace of those frames the main thread's time of each frame (median and 99th percentile)
// and the frame rate.
// The browser's processes share this process's cores (run it under taskset): the page's main
// thread (with the thread that throttles it) gets the last of them and every other thread (the
// GPU process's software rasteriser above all, the renderer's compositor and pool threads) the
// others, so none of them slows the main thread it would share a core with nor runs on cores
// outside the set (the rasteriser pins its own worker threads to the first cores of the machine).
// CASHFALL_MEASURE_PIN=process keeps each renderer's threads together on the last core instead.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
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
const profileTop = Number(process.env.CASHFALL_PROFILE || 0);
const frameMs = Number(process.env.CASHFALL_MEASURE_FRAME_MS || 0);
const profileFile = process.env.CASHFALL_PROFILE_FILE || '';
const traceCategories = (process.env.CASHFALL_TRACE_CATEGORIES || '').split(',').filter(Boolean);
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

// The cores this process may use (taskset's list, "12-14", as numbers).
function ownCores() {
  const list = readFileSync('/proc/self/status', 'utf8').match(/^Cpus_allowed_list:\s*(\S+)/m)?.[1] ?? '';
  const cores = list.split(',').flatMap((r) => {
    const [a, b = a] = r.split('-').map(Number);
    return Array.from({ length: b - a + 1 }, (_, i) => a + i);
  });
  return cores;
}

// Every process of the browser, found from its first one by their parent ids.
function browserProcesses(pid) {
  const children = (p) => {
    let out = '';
    try { out = execFileSync('pgrep', ['-P', String(p)]).toString(); } catch { /* none */ }
    return out.split('\n').filter(Boolean).flatMap((c) => [c, ...children(c)]);
  };
  return [String(pid), ...children(pid)];
}

// Pins every thread of the browser's processes: each renderer's main thread (the page's, whose
// frames are measured) to the last own core, and every other thread (the renderers' compositor
// and pool threads, the GPU process's software rasteriser) to the others (all of them where there
// is one core only), as a phone's page thread has a core of its own. The thread that carries out
// DevTools' CPU throttling stays beside the main thread: moved to another core, it made the 4x
// setting slow the game's frames only about 2.3 times. CASHFALL_MEASURE_PIN=process pins each renderer's threads all together to the last
// core, as earlier measurements did. Linux only; elsewhere nothing is pinned.
function pinBrowser() {
  if (process.platform !== 'linux' || !browser.process()) return 'not pinned (not Linux)';
  const cores = ownCores();
  const renderer = String(cores[cores.length - 1]);
  const rest = cores.length > 1 ? cores.slice(0, -1).join(',') : renderer;
  const whole = process.env.CASHFALL_MEASURE_PIN === 'process';
  const pin = (args) => {
    try { execFileSync('taskset', args, { stdio: 'ignore' }); } catch { /* a thread that ended meanwhile */ }
  };
  for (const pid of browserProcesses(browser.process().pid)) {
    let cmd = '';
    try { cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { continue; }
    const isRenderer = cmd.includes('--type=renderer');
    if (!isRenderer || whole) {
      pin(['-a', '-p', '-c', isRenderer ? renderer : rest, pid]);
      continue;
    }
    let threads = [];
    try { threads = readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of threads) {
      let name = '';
      try { name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8'); } catch { continue; }
      pin(['-p', '-c', tid === pid || name.startsWith('CPUThrottling') ? renderer : rest, tid]);
    }
  }
  return whole ? `renderers on core ${renderer}, the other processes on ${rest}`
    : `renderers' main threads on core ${renderer}, their other threads and the other processes on ${rest}`;
}

const percentile = (values, q) => {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

// The page's main thread in a trace: the renderer thread that ran the most animation frames.
// Each frame's time is the sum of the top-level tasks from the start of its animation-frame
// callback to the start of the next one (the callback, the page's own rendering and whatever
// else ran in between).
function framesOfTrace(events) {
  const fires = new Map();
  for (const e of events) if (e.name === 'FireAnimationFrame' && e.ph === 'X') fires.set(e.tid, (fires.get(e.tid) || 0) + 1);
  const tid = [...fires.entries()].sort((a, b) => b[1] - a[1])[0]?.[0];
  if (tid === undefined) return null;
  const mine = events.filter((e) => e.tid === tid && e.ph === 'X');
  const starts = mine.filter((e) => e.name === 'FireAnimationFrame').map((e) => e.ts).sort((a, b) => a - b);
  const callbacks = mine.filter((e) => e.name === 'FireAnimationFrame').map((e) => e.dur / 1000);
  const tasks = mine.filter((e) => e.name === 'RunTask' && e.cat.includes('devtools.timeline')).sort((a, b) => a.ts - b.ts);
  const counted = (e) => e.ts >= starts[0] && e.ts < starts[starts.length - 1];
  const perFrame = new Array(Math.max(0, starts.length - 1)).fill(0);
  let f = 0;
  for (const t of tasks) {
    while (f + 1 < starts.length && starts[f + 1] <= t.ts) ++f;
    if (t.ts + t.dur > starts[0] && f < perFrame.length) perFrame[f] += t.dur / 1000;
  }
  const seconds = (starts[starts.length - 1] - starts[0]) / 1e6;
  return { frames: perFrame.length, fps: seconds > 0 ? perFrame.length / seconds : NaN,
    mainMedianMs: percentile(perFrame, 0.5), mainP99Ms: percentile(perFrame, 0.99),
    callbackMedianMs: percentile(callbacks, 0.5), callbackP99Ms: percentile(callbacks, 0.99),
    selfTimes: selfTimes(mine, tasks.filter(counted), perFrame.length) };
}

// Where the main thread's tasks (`outer`) went, in milliseconds a frame: each traced event's own
// time (its length less the events nested in it), summed by name, most first.
function selfTimes(events, outer, frames) {
  const sorted = events.filter((e) => e.dur !== undefined).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const byName = new Map();
  let i = 0;
  for (const t of [...outer].sort((a, b) => a.ts - b.ts)) {
    const end = t.ts + t.dur;
    while (i < sorted.length && sorted[i].ts < t.ts) ++i;
    const stack = [];  // [event, its own time so far]
    const close = (upTo) => {
      while (stack.length && stack[stack.length - 1][0].ts + stack[stack.length - 1][0].dur <= upTo) {
        const [e, own] = stack.pop();
        byName.set(e.name, (byName.get(e.name) || 0) + own);
      }
    };
    for (let j = i; j < sorted.length && sorted[j].ts < end; ++j) {
      const e = sorted[j];
      close(e.ts);
      const d = Math.min(e.dur, end - e.ts);
      if (stack.length) stack[stack.length - 1][1] -= d;
      stack.push([e, d]);
    }
    close(Infinity);
  }
  return [...byName.entries()].sort((a, b) => b[1] - a[1]).filter(([, us]) => us / frames >= 50).slice(0, 25)
    .map(([name, us]) => `${name} ${(us / 1000 / Math.max(1, frames)).toFixed(2)}`).join(', ');
}

// The functions that took the most of the sampled time, in milliseconds a frame: on their own
// (self) and with what they called (inclusive, counted once a sample however deep it recurses).
function topFunctions(profile, frames, count) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const name = (n) => n.callFrame.functionName || `(${n.callFrame.url.split('/').pop() || 'native'}:${n.callFrame.lineNumber})`;
  const self = new Map(), inclusive = new Map();
  const add = (m, k) => m.set(k, (m.get(k) || 0) + 1);
  for (const id of profile.samples) {
    add(self, name(byId.get(id)));
    const seen = new Set();
    for (let x = id; x !== undefined; x = parent.get(x)) seen.add(name(byId.get(x)));
    for (const k of seen) add(inclusive, k);
  }
  const msPerSample = (profile.endTime - profile.startTime) / 1000 / profile.samples.length;
  const top = (m) => [...m.entries()].filter(([k]) => k !== '(idle)' && k !== '(root)').sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([k, v]) => `    ${((v * msPerSample) / frames).toFixed(3)} ms  ${k}`).join('\n');
  return `  self:\n${top(self)}\n  inclusive:\n${top(inclusive)}`;
}

// Runs in the page before its scripts: the page's monotonic clock (performance.now, which the
// game's steady clock reads) moves exactly `ms` from the start of one animation frame to the start
// of the next, and at its real pace inside a frame (so the game's own frame times stay real). The
// game then does a 60 Hz frame's work every frame however slowly the browser draws (its physics
// steps follow game time). The wall clock (Date) is left alone.
function fixFrameTime(ms) {
  const realNow = performance.now.bind(performance);
  const realFrame = window.requestAnimationFrame.bind(window);
  let offset = 0, start = null;
  performance.now = () => realNow() - offset;
  window.requestAnimationFrame = (callback) => realFrame(() => {
    const real = realNow();
    start = start === null ? real : start + ms;
    offset = real - start;
    callback(start);
  });
}

async function play(rate) {
  const context = await browser.createBrowserContext();
  const log = [];
  const page = await web.phonePage(context, log);
  await page.goto(server.url + 'manifest.webmanifest');
  if (saveDir) await web.idb(page, records);
  await page.evaluateOnNewDocument((extra) => { window.cashfallArguments = ['--autoplay', ...extra]; }, extraArgs);
  if (frameMs > 0) await page.evaluateOnNewDocument(fixFrameTime, frameMs);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await cdp.send('Performance.enable');
  const metrics = async () => {
    const { metrics: list } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(list.map((m) => [m.name, m.value]));
  };
  await page.goto(server.url + pageQuery);
  let best = null, last = null, first = null, pinned = '';
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  const start = Date.now();
  while (!(last && last.frames >= frames)) {
    await new Promise((ok) => setTimeout(ok, 500));
    last = await web.stats(page);
    if (!last || last.frames === undefined) continue;
    // The main thread's counters from the first published figures on, past loading.
    if (!first) {
      pinned = pinBrowser();
      await cdp.send('Tracing.start', { traceConfig: { includedCategories:
        ['devtools.timeline', 'disabled-by-default-devtools.timeline', ...traceCategories] }, transferMode: 'ReportEvents' });
      if (profileTop) {
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 250 });
        await cdp.send('Profiler.start');
      }
      first = { frames: last.frames, m: await metrics() };
    }
    if (!best || last.ballsAlive >= best.ballsAlive) best = last;
  }
  const end = await metrics();
  const profile = profileTop ? (await cdp.send('Profiler.stop')).profile : null;
  if (profile && profileFile) writeFileSync(`${profileFile}-${rate}x.cpuprofile`, JSON.stringify(profile));
  const traced = new Promise((ok) => cdp.once('Tracing.tracingComplete', ok));
  await cdp.send('Tracing.end');
  await traced;
  const counted = last.frames - first.frames;
  const perFrame = (name) => (counted > 0 ? ((end[name] - first.m[name]) * 1000) / counted : NaN);
  const devtools = { frames: counted, taskMs: perFrame('TaskDuration'), scriptMs: perFrame('ScriptDuration'),
    trace: framesOfTrace(events) };
  const seconds = (Date.now() - start) / 1000;
  await context.close();
  return { rate, seconds, last, atPeak: best, devtools, pinned, top: profile ? topFunctions(profile, counted, profileTop) : '' };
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
  const t = r.devtools.trace;
  if (t) {
    console.log(`  main thread per frame (trace, ${t.frames} frames at ${t.fps.toFixed(1)} a second): median ` +
      `${t.mainMedianMs.toFixed(3)} ms, p99 ${t.mainP99Ms.toFixed(3)} ms; the frame callback alone median ` +
      `${t.callbackMedianMs.toFixed(3)} ms, p99 ${t.callbackP99Ms.toFixed(3)} ms`);
    console.log(`  the main thread's traced events by their own time (ms a frame): ${t.selfTimes}`);
  }
  console.log(`  ${r.pinned}`);
  if (r.top) console.log(`  where the main thread's time went (sampled, slower than unsampled):\n${r.top}`);
}
for (const throttled of process.env.CASHFALL_MEASURE_START === '0' ? [] : [false, true]) {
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
