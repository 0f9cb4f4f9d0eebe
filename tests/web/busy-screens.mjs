// Screenshots to look at (not a test): levels 1, 5, 9 and 12 after 150 s of autoplay with the
// value player, on a 412 x 915 and a 360 x 800 phone; one page at a time, since Chromium runs the
// frames of pages that are not in front at a crawl.
//   node tests/web/busy-screens.mjs OUT_DIR [SECONDS] [LEVELS, e.g. 1,5,9,12]
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import * as web from './setup.mjs';

const out = process.argv[2] || path.join(web.repo, 'build-web', 'busy-screens');
const seconds = Number(process.argv[3] || 150);
const levels = (process.argv[4] || '1,5,9,12').split(',').map(Number);
mkdirSync(out, { recursive: true });
const screens = [{ width: 412, height: 915, deviceScaleFactor: 2.625 }, { width: 360, height: 800, deviceScaleFactor: 3 }];
const manager = (index) => JSON.stringify({ CurrentMoney: 0, BumperCountLevel: 1, BallNumberLevel: 1, ShotSpeedLevel: 1,
  UnlockBumperBoxCount: 0, UnlockShooterCount: 0, LevelIndex: index, TotalMoney: 0 });

const server = await web.startServer();
const { browser, skip } = await web.startBrowser();
if (skip) {
  console.log(`no screenshots: ${skip}`);
  process.exit(0);
}
for (const screen of screens) for (const level of levels) {
  const context = await browser.createBrowserContext();
  const page = await web.phonePage(context, []);
  await page.setViewport({ ...screen, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(() => { window.cashfallArguments = ['--autoplay', '--bot', 'value']; });
  await page.goto(server.url + 'manifest.webmanifest');
  await web.idb(page, { 'Manager.json': manager(level - 1) });
  await page.goto(server.url);
  await web.waitFrames(page, 30);
  // Real seconds stand for game seconds: the page runs at its display rate.
  await new Promise((ok) => setTimeout(ok, seconds * 1000));
  const name = `${screen.width}x${screen.height}-level${level}`;
  await page.screenshot({ path: path.join(out, `${name}.png`) });
  const stats = await web.stats(page);
  console.log(`${name}: ${JSON.stringify(stats)}`);
  await context.close();
}
await browser.close();
server.stop();
