// The browser build played as on a phone: Debian's Chromium headless, a 412 x 915 screen at a
// pixel ratio of 2.625, touch. The tests run in order on one page, as one player's visit.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as web from './setup.mjs';

const shots = path.join(web.repo, 'build-web', 'test-shots');
// The forecast markers are small white circles at 70 % opacity on the dark field.
const marker = (r, g, b) => r > 150 && r < 215 && Math.abs(r - g) < 12 && Math.abs(g - b) < 14;
// A player who has saved 500 before: the bumper button is affordable at once.
const savedManager = JSON.stringify({ CurrentMoney: 500, BumperCountLevel: 1, BallNumberLevel: 1, ShotSpeedLevel: 1,
  UnlockBumperBoxCount: 0, UnlockShooterCount: 0, LevelIndex: 0, TotalMoney: 0 });
// The bumper button: bottom left of the picture.
const bumperButton = [0.174, 0.942];

let server, browser, page, skip;
const log = [];

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await web.startServer();
  ({ browser, skip } = await web.startBrowser());
  if (skip) {
    console.log(`# browser test skipped: ${skip}`);
    return;
  }
  page = await web.phonePage(browser, log);
  // The page's sound contexts as they are made, to see when the game opens its sound device.
  await page.evaluateOnNewDocument(() => {
    const Real = window.AudioContext;
    window.cashfallAudioContexts = [];
    if (Real) window.AudioContext = class extends Real {
      constructor(...args) { super(...args); window.cashfallAudioContexts.push(this); }
    };
  });
  // Any page of the site opens its IndexedDB: lay the saved record there before the game runs.
  await page.goto(server.url + 'manifest.webmanifest');
  await web.idb(page, { 'Manager.json': savedManager });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  const errors = log.filter((l) => l.startsWith('pageerror') || /abort|exception/i.test(l));
  if (errors.length) console.log(errors.join('\n'));
});

// The markers in the field: the picture between its HUD and its tray.
const markers = (shot) => web.region(shot, page, 0.15, 0.75, marker).count;

// Which field pixels are marker-coloured, to compare where two forecasts lie.
function markerMask(shot) {
  const set = new Set();
  const [top, bottom] = web.viewRows(0.15, 0.75);
  for (let y = top; y < bottom; y++)
    for (let x = 0; x < shot.width; x++) {
      const i = (y * shot.width + x) * 4;
      if (marker(shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2])) set.add(y * shot.width + x);
    }
  return set;
}
// The marker-coloured pixels of `shot` that were not so in `base` (a frame without markers).
function markersOnly(shot, base) {
  const baseMask = markerMask(base);
  return new Set([...markerMask(shot)].filter((p) => !baseMask.has(p)));
}
// Orange pixels (a bumper) in the first tray box, bottom left above the buttons.
function trayBumper(shot) {
  const s = web.phone.deviceScaleFactor;
  const [top, bottom] = web.viewRows(0.835, 0.885);
  let n = 0;
  for (let y = top; y < bottom; y++)
    for (let x = Math.round(0.05 * web.phone.width * s); x < Math.round(0.19 * web.phone.width * s); x++) {
      const i = (y * shot.width + x) * 4;
      const r = shot.rgba[i], g = shot.rgba[i + 1], b = shot.rgba[i + 2];
      if (r > 140 && r - b > 90 && g < r - 30) n++;  // bright or dimmed by the title
    }
  return n;
}
// Where a set of pixels lies across the picture, as the mean of x over the width (0 left, 1 right).
const centre = (pixels, width) => [...pixels].reduce((sum, p) => sum + (p % width), 0) / Math.max(1, pixels.size) / width;

describe('the browser build on a phone', () => {
  test('the page loads, fills the screen at the pixel ratio and draws the game with its HUD', async (t) => {
    if (skip) return t.skip(skip);
    const served = web.recordResponses(page);
    await page.goto(server.url);
    const stats = await web.waitFrames(page, 30);
    await served.stop();
    const page_ = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { loading: getComputedStyle(document.getElementById('loading')).display, width: c.width, height: c.height,
               scrollable: document.scrollingElement.scrollHeight > innerHeight, firstFrame: window.cashfallFirstFrameMs };
    });
    assert.equal(page_.loading, 'none', 'the loading screen goes once the first frame is shown');
    assert.ok(Math.abs(page_.width - 412 * 2.625) <= 2 && Math.abs(page_.height - 915 * 2.625) <= 2,
      `canvas backing ${page_.width}x${page_.height} is the screen at its pixel ratio`);
    assert.equal(page_.scrollable, false);
    assert.equal(await page.evaluate(() => window.cashfallAudioContexts.length), 0,
      'the sound device waits for the first touch (opening it stalls the start, and it could not sound before)');
    assert.ok(stats.money >= 500 && stats.money < 600, `the record laid in IndexedDB before the visit is read (500, and what the first balls paid: ${stats.money})`);
    const shot = await web.screenshot(page, path.join(shots, 'loaded.png'));
    const hud = web.region(shot, page, 0.0, 0.12, (r, g, b) => r > 140 && g > 140 && b > 140, true);
    assert.ok(hud.colours > 50 && hud.count > 300, `the HUD shows text at the top (${hud.count} bright pixels, ${hud.colours} colours)`);
    console.log(`# navigation to first frame: ${Math.round(page_.firstFrame)} ms`);

    // The site as it was sent: the program's files compressed, typed, and cached by their hashed names.
    const byName = (re) => served.list.find((r) => re.test(r.url));
    for (const [re, type] of [[/cashfall\.[0-9a-f]{12}\.wasm$/, 'application/wasm'], [/cashfall\.[0-9a-f]{12}\.data$/, 'application/octet-stream'],
                              [/cashfall\.[0-9a-f]{12}\.js$/, 'text/javascript'], [/loader\.[0-9a-f]{12}\.js$/, 'text/javascript']]) {
      const r = byName(re);
      assert.ok(r, `${re} was fetched (${served.list.map((x) => x.url).join(', ')})`);
      assert.equal(r.encoding, 'br', `${r.url} is sent brotli-compressed`);
      assert.ok(r.type.startsWith(type), `${r.url} is sent as ${type} (${r.type})`);
      assert.match(r.cache, /max-age=31536000/, `${r.url} may be cached for a year`);
      assert.ok(r.encodedBytes > 0 && r.encodedBytes < r.decodedBytes, `${r.url}: ${r.encodedBytes} bytes sent for ${r.decodedBytes}`);
    }
    const html = served.list.find((r) => new URL(r.url).pathname === '/');
    assert.equal(html.cache, 'no-cache', 'the page itself is revalidated, so a new build reaches it');
    const files = [...new Map(served.list.map((r) => [r.url, r])).values()];
    const sent = files.reduce((sum, r) => sum + r.encodedBytes, 0);
    const whole = files.reduce((sum, r) => sum + r.decodedBytes, 0);
    console.log(`# site as sent: ${(sent / 1024).toFixed(0)} KiB over the wire for ${(whole / 1024).toFixed(0)} KiB ` +
      `(${files.map((r) => `${path.basename(new URL(r.url).pathname) || '/'} ${(r.encodedBytes / 1024).toFixed(0)}`).join(', ')})`);

    // The loading screen, its title in its font, reaches the screen before the program's downloads
    // begin, or a second has passed (frames reach the screen late on a busy machine).
    const order = await page.evaluate(async () => ({
      title: await new Promise((resolve) => {
        setTimeout(() => resolve(0), 5000);
        new PerformanceObserver((list) => {
          const e = list.getEntries().find((x) => x.identifier === 'loading-title');
          if (e) resolve(e.renderTime || e.loadTime);
        }).observe({ type: 'element', buffered: true });
      }),
      began: window.cashfallDownloadsBegan,
      fetches: performance.getEntriesByType('resource').filter((e) => /cashfall\.[0-9a-f]{12}\.(wasm|data)$/.test(e.name)).map((e) => e.startTime),
    }));
    assert.ok(order.title > 0 && order.fetches.length === 2 && order.began, `the title shown and two downloads (${JSON.stringify(order)})`);
    assert.ok(['shown', 'timer'].includes(order.began.why), `the downloads began for a reason a visible page has (${order.began.why})`);
    const earliest = order.began.why === 'shown' ? order.title : 1000;
    for (const start of order.fetches)
      assert.ok(start >= earliest, `a download began at ${Math.round(start)} ms, before ${order.began.why === 'shown' ? 'the title was shown' : 'the second was up'} (${Math.round(earliest)} ms)`);

    // The sounds come after the first frame, in a file of their own sent as the program's files
    // are; once the page has placed them, the game's loads of them finish without an error.
    const lateFile = byName(/cashfall-late\.[0-9a-f]{12}\.data$/);
    assert.ok(lateFile, `the late files were fetched (${served.list.map((x) => x.url).join(', ')})`);
    assert.equal(lateFile.encoding, "br", `${lateFile.url} is sent brotli-compressed`);
    assert.match(lateFile.cache, /max-age=31536000/, `${lateFile.url} may be cached for a year`);
    const lateStart = await page.evaluate(() => performance.getEntriesByType('resource')
      .filter((e) => /cashfall-late\.[0-9a-f]{12}\.data$/.test(e.name)).map((e) => e.startTime));
    assert.ok(lateStart.length === 1 && lateStart[0] >= page_.firstFrame,
      `the late files are fetched once, after the first frame (${lateStart} against ${Math.round(page_.firstFrame)} ms)`);
    await page.waitForFunction(() => window.cashfallLateFiles, { timeout: 60000 });
    const placed = await page.evaluate(() => window.cashfallLateFiles);
    assert.ok(placed.placed > 10 && !placed.error, `the sounds were placed (${JSON.stringify(placed)})`);
    await page.waitForFunction(() => window.cashfallStats.loadsPending === 0, { timeout: 60000, polling: 100 })
      .catch(async () => assert.fail(`loads still pending: ${JSON.stringify(await web.stats(page))}`));
    const failedLoads = log.filter((l) => /can't load asset|not AudioClip|could not be loaded/.test(l));
    assert.deepEqual(failedLoads, [], 'every sound the game asked for loaded');

    // Long main-thread tasks once the loading screen had drawn, as the page's PerformanceObserver saw them.
    const tasks = await page.evaluate(() => ({ shown: window.cashfallLoadingShownMs, tasks: window.cashfallLongTasks }));
    assert.ok(Array.isArray(tasks.tasks) && tasks.shown > 0, 'the page watches long tasks from the loading screen on');
    const late = tasks.tasks.filter((e) => e.start >= tasks.shown && e.start < page_.firstFrame + 2000);
    console.log(`# long tasks after the loading screen drew, to 2 s after the first frame: ${late.length}` +
      (late.length ? ` (${late.map((e) => `${Math.round(e.ms)} ms at ${Math.round(e.start)}`).join(', ')})` : ''));
  });

  test('the canvas follows the phone turned sideways and back', async (t) => {
    if (skip) return t.skip(skip);
    const sideways = { ...web.phone, width: web.phone.height, height: web.phone.width };
    await page.setViewport(sideways);
    let stats = await web.waitFrames(page, 30, (await web.stats(page)).frames);
    const size = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    const [w, h] = await size();
    assert.ok(Math.abs(w - 915 * 2.625) <= 2 && Math.abs(h - 412 * 2.625) <= 2, `canvas ${w}x${h} follows the turn`);
    const shot = await web.screenshot(page, path.join(shots, 'sideways.png'));
    // Held sideways, the game asks for the phone upright: its prompt in the middle, plain sides.
    const bar = (x0, x1) => {
      const colours = new Set();
      for (let y = 0; y < shot.height; y += 4)
        for (let x = Math.round(x0 * shot.width); x < Math.round(x1 * shot.width); x += 4) {
          const i = (y * shot.width + x) * 4;
          colours.add((shot.rgba[i] << 16) | (shot.rgba[i + 1] << 8) | shot.rgba[i + 2]);
        }
      return colours.size;
    };
    assert.ok(bar(0, 0.3) <= 3 && bar(0.7, 1) <= 3 && bar(0.4, 0.6) > 20, 'the turn-your-phone prompt in the middle');
    await page.setViewport(web.phone);
    stats = await web.waitFrames(page, 30, stats.frames);
    const [w2, h2] = await size();
    assert.ok(Math.abs(w2 - 412 * 2.625) <= 2 && Math.abs(h2 - 915 * 2.625) <= 2, `canvas ${w2}x${h2} back upright`);
  });

  test('a tap starts play, a touch drag aims and shows the forecast, a second finger is ignored', async (t) => {
    if (skip) return t.skip(skip);
    let stats = await web.stats(page);
    await web.tap(page, 0.5, 0.5);
    stats = await web.waitFrames(page, 60, stats.frames);
    const sound = await page.evaluate(() => window.cashfallAudioContexts.map((c) => c.state));
    assert.deepEqual(sound, ['running'], 'the first tap opens the sound device, which may sound at once');
    const base = await web.screenshot(page);
    const a = await web.pictureToPage(page, 0.3, 0.4), b = await web.pictureToPage(page, 0.2, 0.3);
    const finger = await page.touchscreen.touchStart(a.x, a.y);
    // A finger left down would turn the next test's taps into second fingers.
    let down = true;
    t.after(() => down && finger.end().catch(() => {}));
    for (let i = 1; i <= 5; i++) await finger.move(a.x + (b.x - a.x) * i / 5, a.y + (b.y - a.y) * i / 5);
    stats = await web.waitFrames(page, 30, stats.frames);
    const aimed = await web.screenshot(page, path.join(shots, 'aiming.png'));
    assert.ok(markers(aimed) > 1000, `forecast markers show while the finger is down (${markers(aimed)} marker pixels)`);

    // A second finger far to the right, moving: the aim stays where the first finger holds it.
    const c = await web.pictureToPage(page, 0.85, 0.3);
    const second = await page.touchscreen.touchStart(c.x, c.y);
    await second.move(c.x - 20, c.y + 40);
    stats = await web.waitFrames(page, 30, stats.frames);
    const twoFingers = await web.screenshot(page, path.join(shots, 'two-fingers.png'));
    const aimedMarkers = markersOnly(aimed, base);
    const held = centre(markersOnly(twoFingers, base), twoFingers.width);
    await second.end();
    // The first finger itself moving there does move the forecast: the measure can tell.
    await finger.move(c.x, c.y);
    stats = await web.waitFrames(page, 30, stats.frames);
    const movedShot = await web.screenshot(page, path.join(shots, 'moved.png'));
    const moved = centre(markersOnly(movedShot, base), movedShot.width);
    const first = centre(aimedMarkers, aimed.width);
    assert.ok(first < 0.4, `aimed left, the forecast lies left (${first.toFixed(2)} of the width)`);
    assert.ok(Math.abs(held - first) < 0.08, `the forecast stays put under a second finger (${first.toFixed(2)} -> ${held.toFixed(2)})`);
    assert.ok(moved > 0.6, `moving the first finger moves the forecast (${first.toFixed(2)} -> ${moved.toFixed(2)})`);

    await finger.end();
    down = false;
    stats = await web.waitFrames(page, 30, stats.frames);
    const released = await web.screenshot(page, path.join(shots, 'released.png'));
    const left = markersOnly(released, base).size;
    assert.ok(aimedMarkers.size - left > 1000, `the markers go when the finger lifts (${aimedMarkers.size} -> ${left} marker pixels)`);
  });

  test('a tap on BUMPER with enough money buys one, and the record reaches IndexedDB', async (t) => {
    if (skip) return t.skip(skip);
    const before = await web.stats(page);
    assert.equal(trayBumper(await web.screenshot(page)), 0, 'the tray starts empty');
    await web.tap(page, ...bumperButton);
    // Two publications on: the first may predate the tap.
    const bought = await web.waitFrames(page, 60, before.frames);
    assert.ok(bought.money <= before.money - 50 + 40, `the price is paid (${before.money} -> ${bought.money})`);
    assert.ok(trayBumper(await web.screenshot(page, path.join(shots, 'bought.png'))) > 500, 'the bumper lies in the tray');
    const saved = await web.idb(page);
    assert.ok('Bumper_20.json' in saved, `the tray's bumper record is in IndexedDB (${Object.keys(saved).join(', ')})`);
    assert.ok(JSON.parse(saved['Manager.json']).CurrentMoney < 500);
  });

  test('a reload restores the money and the bought bumper from IndexedDB', async (t) => {
    if (skip) return t.skip(skip);
    const before = await web.stats(page);
    const bumperRecords = (saved) => Object.keys(saved).filter((k) => k.startsWith('Bumper_')).sort();
    const beforeRecords = bumperRecords(await web.idb(page));
    await page.reload();
    const saved = await web.idb(page);
    const money = JSON.parse(saved['Manager.json']).CurrentMoney;
    const again = await web.waitFrames(page, 30);
    assert.deepEqual(bumperRecords(saved), beforeRecords, 'the bumper records are kept');
    assert.ok(trayBumper(await web.screenshot(page, path.join(shots, 'reloaded.png'))) > 500, 'the bought bumper is back in the tray');
    assert.ok(again.money >= money && again.money <= money + 40, `money ${again.money} is the saved ${money} and what was earned since`);
    assert.ok(Math.abs(money - before.money) <= 40, `the save at leaving (${money}) holds the money shown last (${before.money})`);
  });

  test('a damaged record in IndexedDB is set aside and play goes on', async (t) => {
    if (skip) return t.skip(skip);
    await page.goto(server.url + 'manifest.webmanifest');
    await new Promise((ok) => setTimeout(ok, 500));
    await web.idb(page, { 'Manager.json': '{"CurrentMoney": 9' });
    await page.goto(server.url);
    let stats = await web.waitFrames(page, 30);
    // A fresh game: what the first falling balls paid at most, not the money saved before.
    assert.ok(stats.money >= web.newGameMoney && stats.money < web.newGameMoney + 100,
      `a new game starts with ${web.newGameMoney} and what the first balls paid (money ${stats.money})`);
    await web.tap(page, 0.5, 0.5);
    stats = await web.waitFrames(page, 120, stats.frames);
    assert.ok(stats.ballsAlive > 0, 'balls are shot');
    const saved = await web.idb(page);
    assert.equal(saved['Manager.json.damaged'], '{"CurrentMoney": 9', 'the damaged record is kept aside, unchanged');
    if (saved['Manager.json']) JSON.parse(saved['Manager.json']);
    // The line the game logged in the frame that read the record reaches the console.
    assert.ok(log.some((l) => /^warn: error: save record "Manager".*moved to Manager\.json\.damaged/.test(l)),
      `the console tells where the damaged record went:\n${log.slice(-10).join('\n')}`);
  });

  test('the game pauses while its tab is hidden and goes on when it is shown', async (t) => {
    if (skip) return t.skip(skip);
    const tab = await web.hideTab(browser, page);
    if (tab.skip) return t.skip(tab.skip);
    await new Promise((ok) => setTimeout(ok, 1500));
    const hidden = await web.stats(page);
    await new Promise((ok) => setTimeout(ok, 1500));
    const stillHidden = await web.stats(page);
    assert.ok(stillHidden.frames - hidden.frames <= 30, `no frames run while hidden (${hidden.frames} -> ${stillHidden.frames})`);
    await tab.show();
    await web.waitFrames(page, 60, stillHidden.frames);
    assert.ok(tab.shown.frames > 0);
  });

  test('a mouse aims on a desktop browser as a finger does', async (t) => {
    if (skip) return t.skip(skip);
    const desktop = await browser.newPage();
    await desktop.setViewport({ width: 412, height: 915, deviceScaleFactor: 2.625 });
    await desktop.goto(server.url);
    let stats = await web.waitFrames(desktop, 30);
    const a = await web.pictureToPage(desktop, 0.5, 0.5);
    await desktop.mouse.click(a.x, a.y);
    stats = await web.waitFrames(desktop, 30, stats.frames);
    const base = await web.screenshot(desktop);
    const from = await web.pictureToPage(desktop, 0.6, 0.4), to = await web.pictureToPage(desktop, 0.75, 0.3);
    await desktop.mouse.move(from.x, from.y);
    await desktop.mouse.down();
    await desktop.mouse.move(to.x, to.y, { steps: 5 });
    stats = await web.waitFrames(desktop, 30, stats.frames);
    const aimed = await web.screenshot(desktop, path.join(shots, 'mouse.png'));
    await desktop.mouse.up();
    stats = await web.waitFrames(desktop, 30, stats.frames);
    const released = await web.screenshot(desktop);
    await desktop.close();
    const aimedMarkers = markersOnly(aimed, base), left = markersOnly(released, base).size;
    const where = centre(aimedMarkers, aimed.width);
    assert.ok(aimedMarkers.size - left > 1000 && where > 0.6,
      `markers follow the mouse to the right (${aimedMarkers.size} -> ${left} marker pixels, at ${where.toFixed(2)} of the width)`);
  });

  test('after the first visit the game starts offline from its own copy', async (t) => {
    if (skip) return t.skip(skip);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    await page.setOfflineMode(true);
    try {
      await page.reload();
      const stats = await web.waitFrames(page, 30);
      assert.ok(stats.frames >= 30);
    } finally {
      await page.setOfflineMode(false);
    }
  });
});

describe('a browser whose storage cannot be read at the start', () => {
  test('keeps the stored progress untouched, plays on in memory and says progress cannot be saved', async (t) => {
    if (skip) return t.skip(skip);
    // The first visit's game stops first, so the two games do not share the browser's software GPU:
    // beside a running game this visit's canvas set-up waits on the GPU process for seconds
    // (tests/web/second-visit.mjs times that start).
    await page.goto('about:blank');
    // A visit of its own: a fresh profile, with the player's 500 stored.
    const context = await browser.createBrowserContext();
    t.after(() => context.close());
    const visit = await web.phonePage(context, log);
    await visit.goto(server.url + 'manifest.webmanifest');
    await web.idb(visit, { 'Manager.json': savedManager });
    // The game's first open of IndexedDB throws; every later one works, as after a passing fault.
    await visit.evaluateOnNewDocument(() => {
      const open = IDBFactory.prototype.open;
      let failures = 1;
      IDBFactory.prototype.open = function (...args) {
        if (failures-- > 0) throw new DOMException('storage unavailable (test)', 'UnknownError');
        return open.apply(this, args);
      };
    });
    await visit.bringToFront();
    await visit.goto(server.url);
    let stats = await web.waitFrames(visit, 30, 0, 120000);
    assert.ok(stats.money >= web.newGameMoney && stats.money < web.newGameMoney + 100,
      `the game starts as a new game, without the unread progress (money ${stats.money})`);
    // Play, so that there are records to write: a tap starts the game and balls earn money.
    await web.tap(visit, 0.5, 0.5);
    stats = await web.waitFrames(visit, 120, stats.frames, 120000);
    assert.ok(stats.ballsAlive > 0 || stats.money > 0, 'the game plays on');
    const notice = await visit.evaluate(() => {
      const n = document.getElementById('notice');
      return { shown: getComputedStyle(n).display !== 'none', text: n.textContent };
    });
    assert.ok(notice.shown && /cannot be saved/i.test(notice.text), `the page says progress cannot be saved ("${notice.text}")`);
    await web.screenshot(visit, path.join(shots, 'storage-unread.png'));
    // Hiding the page writes the saves on a working store; here nothing may reach IndexedDB.
    await visit.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    await new Promise((ok) => setTimeout(ok, 1000));
    const stored = await web.idb(visit);
    assert.deepEqual(Object.keys(stored), ['Manager.json'], 'no record was written over or beside the stored one');
    assert.equal(stored['Manager.json'], savedManager, 'the stored progress is untouched');
  });
});
