// Screenshots of the browser build as a phone shows it, to look at (not a test):
//   node tests/web/screens.mjs OUT_DIR
// For each screen (412 x 915 and 360 x 800 CSS pixels): the loading screen part-way (the program
// held back while the data arrives), and the game's first frames.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import * as web from './setup.mjs';

const out = process.argv[2] || path.join(web.repo, 'build-web', 'screens');
mkdirSync(out, { recursive: true });
const screens = [{ width: 412, height: 915, deviceScaleFactor: 2.625 }, { width: 360, height: 800, deviceScaleFactor: 3 }];

const server = await web.startServer();
const { browser, skip } = await web.startBrowser();
if (skip) {
  console.log(`no screenshots: ${skip}`);
  process.exit(0);
}
for (const screen of screens) {
  const context = await browser.createBrowserContext();
  const page = await web.phonePage(context, []);
  await page.setViewport({ ...screen, isMobile: true, hasTouch: true });
  let release;
  const held = new Promise((ok) => { release = ok; });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (/\.wasm$/.test(request.url())) held.then(() => request.continue());
    else request.continue();
  });
  await page.goto(server.url);
  await page.waitForFunction(() => Number(document.getElementById('bar').getAttribute('aria-valuenow')) > 0, { timeout: 60000 });
  await new Promise((ok) => setTimeout(ok, 500));
  const name = `${screen.width}x${screen.height}`;
  await page.screenshot({ path: path.join(out, `${name}-loading.png`) });
  release();
  await web.waitFrames(page, 30);
  await page.screenshot({ path: path.join(out, `${name}-first-frames.png`) });
  await context.close();
  console.log(`${name}: ${out}/${name}-loading.png, ${name}-first-frames.png`);
}
await browser.close();
server.stop();
