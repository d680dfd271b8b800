// The keys a browser would take for itself are the program's or the page's: F5 saves instead of
// reloading, Backspace edits an answer instead of going back, F11 fills the screen with the monitor,
// and none of them reaches the browser.
'use strict';
const test = require('node:test');
const web = require('./browser.js');

test('F5, F11 and Backspace never act on the browser', async (t) => {
  const {page, url, problems} = await web.open(t);
  await page.evaluate(() => {
    window.stayed = true;  // a reload would lose it
    window.seen = [];
    window.addEventListener('keydown', (e) => setTimeout(() => seen.push([e.code, e.defaultPrevented])), true);
  });
  const keys = 'Space F5 "ab" Backspace "c"';
  await web.type(page, keys);
  await page.keyboard.press('F11');
  await web.settled(page);
  t.assert.equal(await page.evaluate(() => document.fullscreenElement?.id), 'monitor', 'F11 fills the screen');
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
