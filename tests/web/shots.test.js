// F12 downloads the screen as the desktop's PNG files are made (EGA palette, the 4:3 pixel shape in
// pHYs), and the session script the page offers makes tintora-replay draw the very same screen.
'use strict';
const test = require('node:test');
const web = require('./browser.js');

test('a screenshot and the session script', async (t) => {
  const {page, downloads, problems} = await web.open(t);
  await web.type(page, web.drawing);
  const screen = await web.canvas(page);
  await page.keyboard.press('F12');
  const shot = web.decodepng(await web.download(downloads, 'tintora-001.png'));
  const runner = web.decodepng(web.replay(web.drawing).screen);
  t.assert.deepEqual([shot.w, shot.h, shot.depth, shot.phys, shot.palette],
                     [runner.w, runner.h, runner.depth, runner.phys, runner.palette]);
  web.samescreen(web.pngrgb(shot), screen, 'the F12 screenshot');

  await web.type(page, 'Up*3 Enter');  // F12 is the page's: the program never sees it
  await page.click('#script');
  const script = (await web.download(downloads, 'tintora-session.script')).toString();
  t.assert.match(script, /^# .*tintora-replay/);
  const again = web.replay(script);
  web.samescreen(web.pngrgb(web.decodepng(again.screen)), await web.canvas(page), 'the session replayed');
  t.assert.deepEqual(problems, []);
});
