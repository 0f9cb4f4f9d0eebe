// The phone presentation of the browser build: vibration through navigator.vibrate (stubbed to
// record its calls), away earnings when a hidden tab comes back after more than a minute, the
// turn-your-phone prompt held sideways, and a taller phone filled without bars.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as web from './setup.mjs';

const shots = path.join(web.repo, 'build-web', 'test-shots');
const manager = (money) => JSON.stringify({ CurrentMoney: money, BumperCountLevel: 1, BallNumberLevel: 1, ShotSpeedLevel: 1,
  UnlockBumperBoxCount: 0, UnlockShooterCount: 0, LevelIndex: 0, TotalMoney: 0 });
// The BUMPER button, bottom left of the field view.
const bumperButton = [0.174, 0.942];

let server, browser, skip;
const log = [];

// A phone page whose navigator.vibrate records its calls (window.vibrations) and whose wall clock
// can be moved on (window.clockShift, milliseconds added to Date.now), with `records` laid in
// IndexedDB before the game starts.
async function open(records, viewport = web.phone) {
  const page = await web.phonePage(browser, log);
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
    window.clockShift = 0;
    const now = Date.now.bind(Date);
    Date.now = () => now() + window.clockShift;
  });
  await page.goto(server.url + 'manifest.webmanifest');
  await web.idb(page, records);
  await page.goto(server.url);
  await web.waitFrames(page, 30);
  return page;
}

// A point of the game's canvas (540 wide at reference): `x` from the left, `y` from the screen's
// top (`top`) or from its middle (panels), in canvas pixels, to CSS pixels of a phone page.
function canvasPoint(x, y, from = 'top', viewport = web.phone) {
  const s = Math.min(viewport.width / 540, viewport.height / 960);
  const left = (viewport.width - 540 * s) / 2;
  return { x: left + x * s, y: from === 'top' ? y * s : viewport.height / 2 - y * s };
}
async function tapAt(page, p) {
  const finger = await page.touchscreen.touchStart(p.x, p.y);
  await new Promise((ok) => setTimeout(ok, 100));
  await finger.end();
}
const vibrations = (page) => page.evaluate(() => window.vibrations.slice());

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await web.startServer();
  ({ browser, skip } = await web.startBrowser());
  if (skip) console.log(`# phone presentation test skipped: ${skip}`);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  const errors = log.filter((l) => l.startsWith('pageerror') || /abort|exception/i.test(l));
  if (errors.length) console.log(errors.join('\n'));
});

describe('the phone presentation', () => {
  test('a purchase vibrates, and the settings switch turns vibration off', async (t) => {
    if (skip) return t.skip(skip);
    const page = await open({ 'Manager.json': manager(5000) });
    await web.tap(page, 0.5, 0.5);
    let stats = await web.waitFrames(page, 30, (await web.stats(page)).frames);
    await web.tap(page, ...bumperButton);
    stats = await web.waitFrames(page, 30, stats.frames);
    const calls = await vibrations(page);
    assert.ok(calls.length >= 1, `navigator.vibrate was called for the purchase (${JSON.stringify(calls)})`);
    assert.deepEqual(calls[calls.length - 1], 15, 'with the purchase pulse');
    // The settings button at the top right; the vibration switch in the panel's middle.
    await tapAt(page, canvasPoint(502, 112));
    stats = await web.waitFrames(page, 20, stats.frames);
    await tapAt(page, canvasPoint(380, 5, 'middle'));
    stats = await web.waitFrames(page, 20, stats.frames);
    await tapAt(page, canvasPoint(270, -230, 'middle'));
    stats = await web.waitFrames(page, 20, stats.frames);
    const before = (await vibrations(page)).length;
    await web.tap(page, ...bumperButton);
    stats = await web.waitFrames(page, 30, stats.frames);
    assert.ok(stats.money < 5000 - 50, 'the second purchase happened too');
    assert.equal((await vibrations(page)).length, before, 'no vibration once it is switched off');
    const saved = await web.idb(page);
    assert.equal(JSON.parse(saved['Haptics.json']).On, false, 'the choice is kept');
    await page.close();
  });

  test('a tab hidden for more than a minute is offered away earnings when it comes back', async (t) => {
    if (skip) return t.skip(skip);
    const page = await open({ 'Manager.json': manager(100), 'Earnings.json': JSON.stringify({ Rate: 20, SavedAt: Math.floor(Date.now() / 1000) }) });
    await web.tap(page, 0.5, 0.5);
    const hidden = await web.hideTab(browser, page);
    if (hidden.skip) return t.skip(hidden.skip);
    // 75 s pass on the wall clock while the tab is hidden.
    await page.evaluate(() => { window.clockShift += 75000; });
    await new Promise((ok) => setTimeout(ok, 500));
    await hidden.show();
    let stats = await web.waitFrames(page, 30, hidden.shown.frames);
    await web.screenshot(page, path.join(shots, 'away-after-hidden.png'));
    const before = stats.money;
    // The offer's panel is open in the middle: its COLLECT button.
    await tapAt(page, canvasPoint(270, -115, 'middle'));
    stats = await web.waitFrames(page, 60, stats.frames);
    const paid = stats.money - before;
    assert.ok(paid >= 20 * 70 && paid <= 20 * 80 + 100, `the absence is paid at the saved rate (${before} -> ${stats.money})`);
    await page.close();
  });

  test('a phone held sideways asks to be turned upright', async (t) => {
    if (skip) return t.skip(skip);
    const sideways = { ...web.phone, width: web.phone.height, height: web.phone.width };
    const page = await open({ 'Manager.json': manager(100) }, sideways);
    const shot = await web.screenshot(page, path.join(shots, 'turn-your-phone.png'));
    // The prompt's gold title across the middle of the screen, on the plain overlay.
    const gold = (r, g, b) => r > 200 && g > 170 && b < 110;
    let title = 0, sides = 0;
    for (let y = Math.round(shot.height * 0.4); y < Math.round(shot.height * 0.75); y++)
      for (let x = 0; x < shot.width; x++) {
        const i = (y * shot.width + x) * 4;
        if (!gold(shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2])) continue;
        if (x > shot.width * 0.25 && x < shot.width * 0.75) title++;
        else sides++;
      }
    assert.ok(title > 2000, `the prompt's title shows (${title} gold pixels)`);
    assert.ok(sides < 50, `and the rest is plain (${sides})`);
    // Turned upright, the field is back.
    await page.setViewport(web.phone);
    await web.waitFrames(page, 30, (await web.stats(page)).frames);
    const upright = await web.screenshot(page);
    const field = web.region(upright, page, 0.9, 1.0, (r, g, b) => r > 150 && g < 90 && b < 110);
    assert.ok(field.count > 1000, `the BUMPER button is there again (${field.count} pixels)`);
    await page.close();
  });

  test('a taller phone is filled to its edges: HUD at the top, buttons at the bottom, no bars', async (t) => {
    if (skip) return t.skip(skip);
    const page = await open({ 'Manager.json': manager(100) });
    const shot = await web.screenshot(page, path.join(shots, 'taller-phone.png'));
    const black = (y) => {
      let n = 0;
      for (let x = 0; x < shot.width; x++) {
        const i = (y * shot.width + x) * 4;
        if (shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] < 12) n++;
      }
      return n;
    };
    for (const y of [0, 2, Math.round(shot.height * 0.1), Math.round(shot.height * 0.15), shot.height - 1])
      assert.ok(black(y) < shot.width * 0.05, `row ${y} of ${shot.height} is not a black bar (${black(y)} black pixels)`);
    const hud = web.region(shot, page, 0.0, 0.08, (r, g, b) => r > 200 && g > 200 && b > 200, true);
    assert.ok(hud.count > 300, `the money's white digits sit at the top (${hud.count})`);
    const bottom = web.region(shot, page, 0.9, 1.0, (r, g, b) => r > 150 && g < 90 && b < 110);
    assert.ok(bottom.count > 1000, `the BUMPER button at the bottom (${bottom.count})`);
    await page.close();
  });
});
