// A second game started beside a running first one in the same browser: how long the second
// page takes to its first frame, with the first page's game left running (or stopped with
// --stop-first), and each long main-thread task of the second page's start.
//   node tests/web/second-visit.mjs [--stop-first] [--contexts]
import * as web from './setup.mjs';

const argv = process.argv.slice(2);
const stopFirst = argv.includes('--stop-first');
const ownContext = argv.includes('--contexts');
const server = await web.startServer();
const { browser, skip } = await web.startBrowser();
if (skip) { console.error(skip); process.exit(77); }
try {
  const log = [];
  const first = await web.phonePage(browser, log);
  await first.goto(server.url);
  await web.waitFrames(first, 60, 0, 120000);
  if (stopFirst) await first.goto('about:blank');
  const context = ownContext ? await browser.createBrowserContext() : browser.defaultBrowserContext();
  const second = await web.phonePage(context, log);
  await second.bringToFront();
  const cdp = await second.createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
  await cdp.send('Profiler.start');
  const began = Date.now();
  await second.goto(server.url);
  const marks = [];
  const timer = setInterval(async () => {
    try {
      marks.push(await second.evaluate(() => ({ at: Math.round(performance.now()), began: !!window.cashfallDownloadsBegan,
        shown: window.cashfallLoadingShownMs, first: window.cashfallFirstFrameMs, frames: window.cashfallStats && window.cashfallStats.frames })));
    } catch { /* navigating */ }
  }, 2000);
  try {
    await second.waitForFunction(() => window.cashfallFirstFrameMs, { timeout: 180000, polling: 100 });
    console.log(`second page: first frame ${Math.round((await second.evaluate(() => window.cashfallFirstFrameMs)))} ms after its navigation (${Date.now() - began} ms wall)`);
  } catch (e) {
    console.log(`second page: no first frame in 180 s: ${e.message}`);
  } finally {
    clearInterval(timer);
  }
  for (const m of marks.slice(-8)) console.log(JSON.stringify(m));
  // Self time per function of the second page's main thread over its start.
  const { profile } = await cdp.send('Profiler.stop');
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const n = byId.get(id);
    const key = `${n.callFrame.functionName || '(anonymous)'} ${n.callFrame.url.split('/').pop()}`.slice(0, 100);
    self.set(key, (self.get(key) || 0) + (profile.timeDeltas[i + 1] || 0) / 1000);
  });
  for (const [name, ms] of [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${ms.toFixed(0).padStart(7)} ms  ${name}`);
  const tasks = await second.evaluate(() => window.cashfallLongTasks);
  console.log(`long tasks: ${tasks.map((t) => `${Math.round(t.start)}+${Math.round(t.ms)}`).join(' ')}`);
  const worth = log.filter((l) => /pageerror|warn|error/i.test(l));
  if (worth.length) console.log(worth.slice(0, 20).join('\n'));
} finally {
  await browser.close();
  server.stop();
}
