// Where the start's main-thread time goes: loads the built site once on a phone page in headless
// Chromium, records the DevTools trace up to the first frame plus a second, and prints each task
// of the page's main thread longer than a limit with the events that make up most of it, and the
// hottest functions of a sampled profile over the same time (named where the program keeps its
// function names: CASHFALL_WEB_PROFILING=ON scripts/web-build.sh).
//   node tests/web/trace-start.mjs [--min-ms 30] [--out trace.json]
import { writeFileSync } from 'node:fs';
import * as web from './setup.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : fallback; };
const minMs = Number(option('--min-ms', 30));
const out = option('--out', '');

const server = await web.startServer();
const { browser, skip } = await web.startBrowser();
if (skip) { console.error(skip); process.exit(77); }
try {
  const log = [];
  const page = await web.phonePage(browser, log);
  const cdp = await page.createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute',
                                         'blink', 'gpu', 'loading', 'toplevel', 'disabled-by-default-v8.compile'] });
  await cdp.send('Profiler.start');
  await page.goto(server.url);
  await page.waitForFunction(() => window.cashfallFirstFrameMs, { timeout: 120000, polling: 50 });
  await new Promise((r) => setTimeout(r, 1000));
  const { profile } = await cdp.send('Profiler.stop');
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
  if (out) writeFileSync(out, JSON.stringify(trace));
  const marks = await page.evaluate(() => ({ shown: window.cashfallLoadingShownMs, first: window.cashfallFirstFrameMs,
                                             tasks: window.cashfallLongTasks }));
  console.log(`loading screen drawn at ${Math.round(marks.shown)} ms, first frame at ${Math.round(marks.first)} ms`);
  console.log(`long tasks (page's observer): ${marks.tasks.map((t) => `${Math.round(t.start)}+${Math.round(t.ms)}`).join(' ')}`);

  // The renderer's main thread: the thread that ran the page's script.
  const events = trace.traceEvents;
  const main = events.find((e) => e.name === 'thread_name' && e.args && e.args.name === 'CrRendererMain' &&
                                 events.some((x) => x.pid === e.pid && x.tid === e.tid && x.name === 'EvaluateScript'));
  const onMain = events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === 'X' && e.dur);
  const navStart = (events.find((e) => e.name === 'navigationStart' && main && e.pid === main.pid) || onMain[0]).ts;
  // The profile's samples with their times (the trace's clock), for what ran inside each task.
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const name = (n) => `${n.callFrame.functionName || '(anonymous)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber + 1}`;
  const sampled = [];
  let at = profile.startTime;
  profile.samples.forEach((id, i) => { at += profile.timeDeltas[i]; sampled.push({ at, node: byId.get(id) }); });
  const tasks = onMain.filter((e) => e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask');
  let lastEnd = 0;
  for (const task of tasks) {
    if (task.dur / 1000 < minMs || task.ts < lastEnd) continue;
    lastEnd = task.ts + task.dur;
    const self = new Map();
    for (const s of sampled) {
      if (s.at < task.ts || s.at > task.ts + task.dur) continue;
      self.set(name(s.node), (self.get(name(s.node)) || 0) + 1);
    }
    const per = sampled.length > 1 ? (sampled[sampled.length - 1].at - sampled[0].at) / sampled.length / 1000 : 0;
    const top = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, c]) => `${n.slice(0, 90)} ${Math.round(c * per)}`);
    console.log(`task at ${Math.round((task.ts - navStart) / 1000)} ms: ${Math.round(task.dur / 1000)} ms:\n    ${top.join('\n    ')}`);
  }

  // Self time per function over the whole recording.
  const self = new Map();
  const dt = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const n = byId.get(id);
    const key = `${n.callFrame.functionName || '(anonymous)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber + 1}:${n.callFrame.columnNumber + 1}`;
    self.set(key, (self.get(key) || 0) + (dt[i + 1] || 0) / 1000);
  });
  const top = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 40);
  console.log('hottest functions over the whole recording (self ms):');
  for (const [name, ms] of top) console.log(`  ${ms.toFixed(1).padStart(8)}  ${name}`);
  const worth = log.filter((l) => /pageerror|warn|error/i.test(l));
  if (worth.length) console.log(worth.join("\n"));
} finally {
  await browser.close();
  server.stop();
}
