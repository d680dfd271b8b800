// The folder's file list: a user's own files go up under their own names and are found without regard
// to case, come back down byte for byte, outlive a reload, and one of the same name in another case
// takes the old one's place.
'use strict';
const test = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

const listed = (page) => page.$$eval('#files li[data-name]', (items) => items.map((i) => i.dataset.name));

test('upload and download round trip', async (t) => {
  const {page, downloads, problems} = await web.open(t);
  const made = web.replay('Space Enter Right*9 Up*4 Enter "14" Enter F5 "castle" Enter');
  const castle = fs.readFileSync(path.join(made.dir, 'castle.pcs'));
  const upload = web.tempdir('upload');
  t.after(() => fs.rmSync(upload, {recursive: true, force: true}));
  const blank = web.replay('Space F5 "castle" Enter');
  fs.copyFileSync(path.join(blank.dir, 'castle.pcs'), path.join(upload, 'castle.pcs'));  // an older picture
  fs.writeFileSync(path.join(upload, 'CASTLE.PCS'), castle);

  const input = await page.$('#upload');
  await input.uploadFile(path.join(upload, 'castle.pcs'));
  await page.waitForFunction(() => document.getElementById('note').textContent.startsWith('Uploaded'));
  await input.uploadFile(path.join(upload, 'CASTLE.PCS'));
  await page.waitForFunction(() => document.getElementById('note').textContent === 'Uploaded CASTLE.PCS.');
  t.assert.deepEqual(await listed(page), ['CASTLE.PCS'], 'the upload in upper case replaced castle.pcs');

  await page.reload();
  await web.started(page);
  t.assert.deepEqual(await listed(page), ['CASTLE.PCS'], 'the upload outlived the reload');
  await web.type(page, 'Space F6 "castle" Enter');
  const loaded = web.replay('Space F6 "castle" Enter', {'CASTLE.PCS': castle});
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(loaded.screen)), 'the canvas after F6 castle');

  await page.click('#files li[data-name="CASTLE.PCS"] button');
  web.samebytes(await web.download(downloads, 'CASTLE.PCS'), castle, 'CASTLE.PCS downloaded');
  t.assert.deepEqual(problems, []);
});

// A file is kept in the browser's storage when it is written, not at every key, and a save keeps that
// file alone: nothing else of the folder is written or removed.
test('storage is written when a file is, that file only', async (t) => {
  const {page, problems} = await web.open(t);
  await page.evaluate(() => {
    window.kept = [];
    const keep = browser.keep;
    browser.keep = function (entries) {
      window.kept.push(entries.map(([name, bytes]) => (bytes ? 'wrote ' : 'removed ') + name));
      return keep.call(this, entries);
    };
  });
  const kept = () => page.evaluate(() => window.kept);
  await web.type(page, 'Space Right*20 Enter Down*9 Enter "12" Enter');
  t.assert.deepEqual(await kept(), [], 'keys that write no file');
  await web.type(page, 'F5 "kept" Enter');
  t.assert.deepEqual(await kept(), [['wrote kept.pcs']], 'a save');
  await web.type(page, 'Left*5 Up*5');
  t.assert.deepEqual(await kept(), [['wrote kept.pcs']], 'keys after the save');
  t.assert.deepEqual(await listed(page), ['kept.pcs']);
  t.assert.deepEqual(problems, []);
});

// The files an earlier version of the page kept, the whole folder in a database named after its
// path, come over into the storage of a file each.
test('files of the earlier storage come over', async (t) => {
  const opened = await web.open(t);
  await opened.page.close();
  const page = await opened.browser.newPage();
  await page.goto(opened.url + 'page.css');
  await page.evaluate(async () => {
    const done = (r) => new Promise((resolve, reject) => { r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
    await done(indexedDB.deleteDatabase('tintora-files'));
    const opening = indexedDB.open('/tintora', 21);
    opening.onupgradeneeded = () => opening.result.createObjectStore('FILE_DATA');
    const db = await done(opening);
    const tx = db.transaction('FILE_DATA', 'readwrite');
    tx.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 16895}, '/tintora');
    tx.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33206, contents: new Uint8Array([1, 2, 3])}, '/tintora/old.pcs');
    await new Promise((resolve) => { tx.oncomplete = resolve; });
    db.close();
  });
  await page.close();
  const later = await web.visit(opened);
  t.assert.deepEqual(await listed(later), ['old.pcs']);
  t.assert.deepEqual(await later.evaluate(() => [...tintora.FS.readFile('/tintora/old.pcs')]), [1, 2, 3]);
  t.assert.deepEqual(opened.problems, []);
});
