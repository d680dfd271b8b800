// A session whose tab went away with changes unsaved (closed, or its renderer killed) is asked about
// at the next visit, in a dialog of the page's own: No keeps it as a script among the files that
// replays to its screen, Yes brings the screen back pixel for pixel. A damaged journal never stops
// the page: what can be read is brought back and the page says so, and one with nothing to read goes.
'use strict';
const test = require('node:test');
const web = require('./browser.js');

const keys = 'Space Enter Right*9 Up*4 Enter "14" Enter Left*3 F3 "2" Enter Right*2';

const ends = {
  closed: (page) => page.close(),
  crashed: async (page) => {
    const crashed = new Promise((resolve) => page.once('error', resolve));
    const cdp = await page.createCDPSession();
    cdp.send('Page.crash').catch(() => {});  // no answer comes from a renderer that is gone
    await crashed;
  },
};

// The node of the accessibility tree that test holds, depth first.
function find(node, test) {
  if (test(node)) return node;
  for (const child of node.children || []) {
    const found = find(child, test);
    if (found) return found;
  }
  return null;
}

for (const [how, end] of Object.entries(ends)) {
  test(`a tab ${how} with changes unsaved: No keeps the session, Yes brings it back`, async (t) => {
    if (how === 'crashed' && web.firefox) return t.skip('a renderer is crashed through Chromium\'s DevTools protocol');
    const opened = await web.open(t);
    const want = web.pngrgb(web.decodepng(web.replay(keys).screen));
    await web.type(opened.page, keys);
    await end(opened.page);

    let page = await web.visit(opened, {asks: true});
    const tree = await page.accessibility.snapshot();
    const dialog = find(tree, (n) => n.role === 'dialog');
    t.assert.equal(dialog?.name, 'Bring the last session back?');
    t.assert.equal(dialog.modal, true);
    t.assert.equal(find(dialog, (n) => n.role === 'button' && n.focused)?.name, 'Yes', 'Yes has the focus');
    await page.keyboard.press('Escape');
    const kept = await (await page.waitForSelector('#files li[data-name^="recovered-"]')).evaluate((li) => li.dataset.name);
    t.assert.match(kept, /^recovered-\d{8}-\d{6}\.script$/);
    t.assert.equal(await page.$eval('#note', (n) => n.textContent), `The last session is kept as ${kept} among the files.`);
    await page.click(`#files li[data-name="${kept}"] button`);
    const script = (await web.download(opened.downloads, kept)).toString();
    web.samescreen(web.pngrgb(web.decodepng(web.replay(script).screen)), want, 'the kept script replayed');

    await web.type(page, keys);
    await end(page);
    page = await web.visit(opened, {asks: true});
    await page.keyboard.press('Enter');
    await web.settled(page);
    web.samescreen(await web.canvas(page), want, 'the session brought back');
    await web.type(page, 'Down');
    web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay(keys + ' Down').screen)),
                   'and going on from there');
    t.assert.deepEqual(opened.problems, []);
  });
}

// The journals of the page's database, as page.js keeps them: chunks of text keyed by [name, seq],
// and the time of each journal's latest; plant adds one, newer than any.
const stored = `new Promise((resolve, reject) => {
  const opening = indexedDB.open('tintora-journals');
  opening.onerror = () => reject(opening.error);
  opening.onsuccess = () => {
    const all = opening.result.transaction('chunks').objectStore('chunks').getAll();
    all.onsuccess = () => {
      const texts = {};
      for (const c of all.result) texts[c.name] = (texts[c.name] || '') + c.text;
      opening.result.close();
      resolve(texts);
    };
  };
})`;

function plant(page, name, text) {
  return page.evaluate((name, text) => new Promise((resolve, reject) => {
    const opening = indexedDB.open('tintora-journals');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const tx = opening.result.transaction(['sessions', 'chunks'], 'readwrite');
      tx.objectStore('chunks').put({name, seq: 0, text});
      tx.objectStore('sessions').put({name, time: Date.now() + 1000});
      tx.oncomplete = () => {
        opening.result.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  }), name, text);
}

test('a damaged journal is brought back up to the damage, or goes', async (t) => {
  const opened = await web.open(t);
  await web.type(opened.page, keys);
  const [whole] = Object.values(await opened.page.evaluate(stored));
  const second = whole.indexOf('#= mark\n', whole.indexOf('#= mark\n') + 1) + 8;  // after the first step
  const cut = whole.lastIndexOf('Right\n') + 2;
  // Each row: the journal planted, and the script of what can be read of it (null: nothing).
  const cases = [
    ['cut off in a line', whole.slice(0, cut), whole.slice(0, whole.lastIndexOf('\n', cut) + 1)],
    ['a line of garbage', whole.slice(0, second) + '\u00ff\u0001 ~~\n' + whole.slice(second), whole.slice(0, second)],
    ['all garbage', '\u0000\u00ff garbage', null],
  ];
  let page = opened.page;
  for (const [what, text, readable] of cases) {
    const name = 'session-planted-' + cases.findIndex((c) => c[0] === what);
    await plant(page, name, text);
    await page.close();
    if (readable === null) {
      page = await web.visit(opened);
      t.assert.equal(await page.$('#recover[open]'), null, `${what}: nothing asked`);
      await page.waitForFunction(`${stored}.then((texts) => !(${JSON.stringify(name)} in texts))`);
      continue;
    }
    page = await web.visit(opened, {asks: true});
    await page.keyboard.press('Enter');
    await web.settled(page);
    t.assert.match(await page.$eval('#note', (n) => n.textContent),
                   /^The last session's journal is damaged \((its last line \(\d+\) was cut off|line \d+ is damaged)\); brought back up to there\.$/,
                   what);
    web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay(readable).screen)), what);
  }
  t.assert.deepEqual(opened.problems, []);
});
