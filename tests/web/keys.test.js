// The keys a browser would take for itself are the program's or the page's: F5 saves instead of
// reloading, Backspace edits an answer instead of going back, F11 fills the screen with the monitor,
// and none of them reaches the browser. The screen is shown at the monitor's 4:3, centred.
'use strict';
const test = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

test('F5, F11 and Backspace never act on the browser', async (t) => {
  const {page, url, problems} = await web.open(t);
  await page.evaluate(() => {
    window.stayed = true;  // a reload would lose it
    window.seen = [];
    window.addEventListener('keydown', (e) => setTimeout(() => seen.push([e.code, e.defaultPrevented])), true);
  });
  const shown = async (what) => {
    const box = await page.$eval('#screen', (c) => {
      const r = c.getBoundingClientRect(), m = c.parentElement.getBoundingClientRect();
      return {w: r.width, h: r.height, left: r.left - m.left, right: m.right - r.right, top: r.top - m.top,
              bottom: m.bottom - r.bottom};
    });
    t.assert.ok(Math.abs(box.w / box.h - 4 / 3) < 0.01, `${what}: the screen is ${box.w} x ${box.h}, not 4:3`);
    t.assert.ok(Math.abs(box.left - box.right) <= 1 && Math.abs(box.top - box.bottom) <= 1, `${what}: not centred`);
  };
  await shown('in the page');

  const keys = 'Space F5 "ab" Backspace "c"';
  await web.type(page, keys);
  await page.keyboard.press('F11');
  await web.settled(page);
  t.assert.equal(await page.evaluate(() => document.fullscreenElement?.id), 'monitor', 'F11 fills the screen');
  await shown('full screen');
  await page.keyboard.press('F11');
  await web.settled(page);
  t.assert.equal(await page.evaluate(() => document.fullscreenElement), null, 'F11 again leaves full screen');

  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay(keys).screen)),
                 'the canvas after F5, "ab", Backspace, "c" and F11 twice');
  t.assert.equal(page.url(), url);
  t.assert.equal(await page.evaluate(() => window.stayed), true, 'the page was not reloaded');
  const seen = await page.evaluate(() => seen);
  for (const code of ['F5', 'Backspace', 'F11'])
    t.assert.ok(seen.some(([c]) => c === code), `${code} reached the page`);
  t.assert.deepEqual(seen.filter(([, prevented]) => !prevented), [], 'keys the browser was not kept from');
  t.assert.deepEqual(problems, []);
});

// Keys that come faster than the program reads them wait in the page when the BIOS ring (256 codes)
// is full, in order and none lost: here 600 codes arrive in one go, before the program can run.
test('a burst of keys beyond the ring', async (t) => {
  const {page, problems} = await web.open(t);
  await web.type(page, 'Space s 1 Enter Enter');  // one unit a step: every key counts
  await page.evaluate(() => {
    const key = (code) => document.dispatchEvent(new KeyboardEvent('keydown', {code, key: code, cancelable: true}));
    for (let i = 0; i < 150; i++) key('ArrowRight');
    for (let i = 0; i < 150; i++) key('ArrowDown');
  });
  await web.type(page, 'Enter "11" Enter');
  const want = web.replay('Space s 1 Enter Enter Right*150 Down*150 Enter "11" Enter').screen;
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(want)), 'the canvas after the burst');
  t.assert.deepEqual(problems, []);
});

// The canvas has a pixel for each of the device's under it, and the screen is scaled into it sharp as
// the window scales it: at 1280 x 960 it is the runner's picture of the monitor (--png-display), but
// for the rounding of a blended row's colour, which the two make in different steps.
test('the screen scaled sharp to the canvas', async (t) => {
  const {page, problems} = await web.open(t);
  await page.setViewport({width: 1800, height: 960});
  await web.type(page, web.drawing);
  t.assert.deepEqual(await page.$eval('#screen', (c) => [c.width, c.height, Math.round(c.getBoundingClientRect().width)]),
                     [1280, 960, 1280]);
  const run = web.replay(web.drawing, {}, ['--png-display', 'display.png']);
  const want = web.decodepng(fs.readFileSync(path.join(run.dir, 'display.png'))).rgb;
  const got = await web.canvas(page, '#screen');
  t.assert.equal(got.length, want.length);
  for (let i = 0; i < got.length; i++)
    if (Math.abs(got[i] - want[i]) > 2)
      t.assert.fail(`pixel (${Math.floor(i / 3) % 1280}, ${Math.floor(i / 3 / 1280)}): ${got[i]}, not ${want[i]}`);
  t.assert.deepEqual(problems, []);
});
