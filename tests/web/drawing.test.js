// The README's drawing typed into the page: the canvas is the screen of docs/drawing.png pixel for
// pixel (the runner's, which that picture shows at 4:3), F5 saves the runner's very bytes, and after
// a reload F6 brings the picture back from the browser's storage.
'use strict';
const test = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

test('the drawing, saved, reloaded and loaded', async (t) => {
  const {page, downloads, problems} = await web.open(t);
  await web.type(page, web.drawing);
  // docs/drawing.png is the runner's screen for the script as the 4:3 monitor shows it.
  const run = web.replay(web.drawing, {}, ['--png-display', 'display.png']);
  web.samebytes(fs.readFileSync(path.join(run.dir, 'display.png')),
                fs.readFileSync(path.join(web.source, 'docs/drawing.png')), 'docs/drawing.png made anew by the runner');
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(run.screen)), 'the canvas after docs/drawing.script');

  await web.type(page, 'F5 "drawing" Enter');
  const saved = web.replay(web.drawing + ' F5 "drawing" Enter');
  await page.waitForSelector('#files li[data-name="drawing.pcs"] button');
  await page.click('#files li[data-name="drawing.pcs"] button');
  const file = fs.readFileSync(path.join(saved.dir, 'drawing.pcs'));
  web.samebytes(await web.download(downloads, 'drawing.pcs'), file, 'drawing.pcs downloaded from the page');

  await page.reload();
  await web.started(page);
  await web.type(page, 'Space F6 "drawing" Enter');
  const loaded = web.replay('Space F6 "drawing" Enter', {'drawing.pcs': file});
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(loaded.screen)), 'the canvas after reload and F6');
  t.assert.deepEqual(problems, []);
});
