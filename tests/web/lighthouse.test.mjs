// Lighthouse (npm, pinned in package.json) audits the built site as the game's own server sends
// it, in Debian's Chromium: the mobile form factor with its simulated throttling, three runs, and
// the median of each category printed with the figures behind Performance. Accessibility, best
// practices and SEO do not depend on the machine's speed, so their goals are checked here;
// Performance is a timing and is printed only (its goal is for the report, not for a test).
import assert from 'node:assert/strict';
import { writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import lighthouse from 'lighthouse';
import * as web from './setup.mjs';

const runs = Number(process.env.CASHFALL_LIGHTHOUSE_RUNS || 3);
const goals = { performance: 90, accessibility: 95, 'best-practices': 95, seo: 95 };
const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'speed-index',
                 'interactive', 'cumulative-layout-shift', 'max-potential-fid'];
const reports = path.join(web.repo, 'build-web', 'lighthouse');

let server, browser, skip;
before(async () => {
  mkdirSync(reports, { recursive: true });
  server = await web.startServer();
  ({ browser, skip } = await web.startBrowser());
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

test(`Lighthouse, mobile, median of ${runs} runs`, { timeout: 30 * 60 * 1000 }, async (t) => {
  if (skip) return t.skip(skip);
  const port = Number(new URL(browser.wsEndpoint()).port);
  const results = [];
  for (let i = 0; i < runs; i++) {
    const result = await lighthouse(server.url, { port, output: 'json', logLevel: 'error' });
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
    writeFileSync(path.join(reports, `run-${i + 1}.json`), result.report);
    results.push(lhr);
    const scores = Object.keys(goals).map((c) => `${c} ${Math.round(100 * lhr.categories[c].score)}`).join(', ');
    console.log(`# run ${i + 1}: ${scores}`);
  }
  const summary = {};
  for (const category of Object.keys(goals)) {
    const scores = results.map((r) => Math.round(100 * r.categories[category].score));
    summary[category] = median(scores);
    console.log(`# ${category}: median ${summary[category]} (runs ${scores.join(', ')}; goal ${goals[category]})`);
  }
  for (const id of metrics) {
    const values = results.map((r) => r.audits[id]);
    if (!values[0]) continue;
    console.log(`# ${id}: ${values.map((a) => a.displayValue).join(', ')}`);
  }
  // What keeps each category from its full score, from the median-ish (last) run.
  const last = results[results.length - 1];
  for (const category of Object.keys(goals)) {
    const failing = last.categories[category].auditRefs
      .map((ref) => last.audits[ref.id])
      .filter((a) => a && a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
                     a.scoreDisplayMode !== 'notApplicable' && a.scoreDisplayMode !== 'manual')
      .map((a) => `${a.id} (${a.displayValue || a.score})`);
    if (failing.length) console.log(`# ${category}, below full score: ${failing.join('; ')}`);
  }
  console.log(`# reports: ${reports}`);
  for (const category of ['accessibility', 'best-practices', 'seo'])
    assert.ok(summary[category] >= goals[category], `${category} ${summary[category]} reaches ${goals[category]}`);
});
