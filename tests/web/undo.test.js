// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in the page take back and bring back steps as the runner's Undo and
// Redo do, only where the program waits for a command; the session script the page downloads holds
// them and replays to the page's screen.
'use strict';
const test = require('node:test');
const web = require('./browser.js');

test('undo and redo against the runner', async (t) => {
  const {page, downloads, problems} = await web.open(t);
  let script = web.drawing;
  await web.type(page, script);
  // Each row: what is typed into the page, the same for the runner, and what it shows.
  for (const [keys, runner, what] of [
    ['Undo Undo', 'Undo Undo', 'Ctrl+Z twice: the text and the last line go'],
    ['Redo', 'Redo', 'Ctrl+Y brings the line back'],
    [null, 'Redo', 'Ctrl+Shift+Z brings the text back'],
    ['Undo Left*3 F3 Undo "4" Enter', 'Undo Left*3 F3 Undo "4" Enter', 'Ctrl+Z at the colour prompt does nothing'],
  ]) {
    if (keys) await web.type(page, keys);
    else {
      await web.press(page, ['Control', 'Shift', 'Z']);
      await web.settled(page);
    }
    script += ' ' + runner;
    web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay(script).screen)), what);
  }

  await page.click('#script');
  const recorded = (await web.download(downloads, 'tintora-session.script')).toString();
  t.assert.match(recorded, /^Undo$/m);
  t.assert.match(recorded, /^Redo$/m);
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay(recorded).screen)),
                 'the session script replayed');
  t.assert.deepEqual(problems, []);
});
