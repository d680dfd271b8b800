// Tabs of the page share its folder and lose nothing of each other's: each save keeps its own file
// only, every tab's file list and the program's own file search see what the others saved, and each
// tab keeps a journal of its own.
'use strict';
const test = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

// Tabs in the background are not drawn, and the page's waits poll as it is drawn: the tab to be
// typed into or waited on comes to the front first.
const front = async (tab) => { await tab.bringToFront(); return tab; };
const listed = (page) => page.$$eval('#files li[data-name]', (items) => items.map((i) => i.dataset.name));
const drawa = 'Space Enter Right*9 Up*4 Enter "14" Enter ';
const drawb = 'Space Enter Left*9 Down*4 Enter "12" Enter Left*3 F3 "2" Enter ';

test('two tabs save into one folder: a fresh tab lists and opens both', async (t) => {
  const opened = await web.open(t);
  const a = opened.page;
  const b = await web.visit(opened);
  const onlya = fs.readFileSync(path.join(web.replay(drawa + 'F5 "onlya" Enter').dir, 'onlya.pcs'));
  const onlyb = fs.readFileSync(path.join(web.replay(drawb + 'F5 "onlyb" Enter').dir, 'onlyb.pcs'));

  await web.type(await front(a), drawa + 'F5 "onlya" Enter');
  await web.type(await front(b), drawb + 'F5 "onlyb" Enter');
  for (const [tab, what] of [[a, 'the first tab'], [b, 'the second tab']])
    await (await front(tab)).waitForFunction(() => document.querySelectorAll('#files li[data-name]').length === 2)
        .catch(async () => t.assert.fail(`${what} lists ${(await listed(tab)).join(', ')}`));
  t.assert.deepEqual(await listed(a), ['onlya.pcs', 'onlyb.pcs']);
  t.assert.deepEqual(await listed(b), ['onlya.pcs', 'onlyb.pcs']);

  // The program of the tab that saved first finds the other's picture at its prompt.
  await web.type(await front(a), 'F6 "onlyb" Enter');
  const ina = web.replay(drawa + 'F5 "onlya" Enter F6 "onlyb" Enter', {'onlyb.pcs': onlyb});
  web.samescreen(await web.canvas(a), web.pngrgb(web.decodepng(ina.screen)), 'the first tab after F6 onlyb');

  const c = await web.visit(opened);
  t.assert.deepEqual(await listed(c), ['onlya.pcs', 'onlyb.pcs']);
  await web.type(c, 'Space F6 "onlya" Enter');
  const loada = web.replay('Space F6 "onlya" Enter', {'onlya.pcs': onlya});
  web.samescreen(await web.canvas(c), web.pngrgb(web.decodepng(loada.screen)), 'a fresh tab after F6 onlya');
  await web.type(c, 'F6 "onlyb" Enter');
  const both = web.replay('Space F6 "onlya" Enter F6 "onlyb" Enter', {'onlya.pcs': onlya, 'onlyb.pcs': onlyb});
  web.samescreen(await web.canvas(c), web.pngrgb(web.decodepng(both.screen)), 'a fresh tab after F6 onlyb');
  for (const [name, want] of [['onlya.pcs', onlya], ['onlyb.pcs', onlyb]]) {
    await c.click(`#files li[data-name="${name}"] button`);
    web.samebytes(await web.download(opened.downloads, name), want, name + ' downloaded from the fresh tab');
  }

  // A removal in one tab goes from the others' lists too.
  await (await front(b)).click('#files li[data-name="onlya.pcs"] button:last-child');
  await (await front(c)).waitForFunction(() => !document.querySelector('#files li[data-name="onlya.pcs"]'));
  await (await front(a)).waitForFunction(() => !document.querySelector('#files li[data-name="onlya.pcs"]'));

  // Each tab has a journal of its own, all three held.
  const journals = await c.evaluate(async () => (await navigator.locks.query()).held
      .map((l) => l.name).filter((n) => n.startsWith('tintora-journal ')));
  t.assert.equal(new Set(journals).size, 3);
  t.assert.deepEqual(opened.problems, []);
});
