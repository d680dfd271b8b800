// Esc y with changes not saved asks in the page as it does in the window: Keep drawing takes the
// program back to its wait before the Esc, through the journal, and the program saw nothing of it;
// Quit ends the session; with nothing unsaved Esc y ends at once.
'use strict';
const test = require('node:test');
const web = require('./browser.js');

const asked = (page) => page.waitForSelector('#quit[open]');

async function escy(page) {
  await web.press(page, 'Escape');
  await web.press(page, 'y');
}

test('Esc y asks; Keep drawing takes it back, the journal too, and Quit ends', async (t) => {
  const {page, downloads, problems} = await web.open(t);
  const drawn = 'Space Enter Right*9 Enter 4 Enter';
  const screen = (script) => web.pngrgb(web.decodepng(web.replay(script).screen));
  await web.type(page, drawn);
  await escy(page);
  await asked(page);
  t.assert.equal(await page.$eval('#quit-text', (p) => p.textContent),
                 'The picture has not been saved. Quit Tintora and lose it?');
  await page.keyboard.press('Enter');  // Keep drawing, the safe answer
  // Keys typed at once after the answer are the program's, none lost.
  await web.type(page, 'Down*2');
  web.samescreen(await web.canvas(page), screen(drawn + ' Down*2'), 'Keep drawing: as if Esc y had never come');

  await page.click('#script');
  const recorded = (await web.download(downloads, 'tintora-session.script')).toString();
  t.assert.doesNotMatch(recorded, /^(polls:\d+ )?Esc$/m, 'the session script holds no Esc');
  web.samescreen(await web.canvas(page), screen(recorded), 'the session script replayed');

  // The journal was cut back too: the tab closed now, its session comes back without the Esc y.
  await page.waitForFunction(() => document.body.dataset.journal === 'stored');
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === 'asking');
  await page.click('#recover button[value="yes"]');
  await web.started(page);
  await web.settled(page);
  web.samescreen(await web.canvas(page), screen(drawn + ' Down*2'), 'brought back from the journal');

  await escy(page);
  await asked(page);
  await page.click('#quit button[value="quit"]');
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  t.assert.deepEqual(problems, []);
});

test('Esc y with nothing unsaved ends at once', async (t) => {
  const {page, problems} = await web.open(t);
  await web.type(page, 'Space Enter Right*9 Enter 4 Enter F5 "kept" Enter');
  await escy(page);
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  t.assert.equal(await page.$eval('#quit', (d) => d.open), false);
  t.assert.deepEqual(problems, []);
});
