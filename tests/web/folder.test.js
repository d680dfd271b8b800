// A real folder of the user's, here a folder of the Origin Private File System handed to the page in
// place of the browser's folder picker: F5, F7, the dumps and tintora.cnf write their files there as
// the runner writes them, the page remembers the folder after a reload, a save that fails midway
// leaves the old file whole, and a folder whose permission was withdrawn sends the files to the
// browser's storage with the session going on.
'use strict';
const test = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

const listed = (page) => page.$$eval('#files li[data-name]', (items) => items.map((i) => i.dataset.name));
const note = (page) => page.$eval('#note', (n) => n.textContent);

// The files of the private folder "work": names, or one file's bytes.
const entries = (page) => page.evaluate(async () => {
  const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('work', {create: true});
  const names = [];
  for await (const name of dir.keys()) names.push(name);
  return names.sort();
});
const bytes = async (page, name) => Buffer.from(await page.evaluate(async (name) => {
  const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('work');
  return [...new Uint8Array(await (await (await dir.getFileHandle(name)).getFile()).arrayBuffer())];
}, name));

// The folder picker answers with the private folder "work", once the program has left its title and
// waits for a key, when the page may change the files under it.
async function pickwork(page) {
  await web.type(page, 'Space');
  await page.evaluate(() => {
    window.showDirectoryPicker = async () => (await navigator.storage.getDirectory()).getDirectoryHandle('work', {create: true});
    folderstate();
  });
  await page.click('#folder');
  await page.waitForFunction(() => document.body.dataset.folder === 'work');
}

const keys = 'Enter Right*9 Up*4 Enter "14" Enter Left*3 F3 "2" Enter F5 "castle" Enter ' +
             'F7 Enter Enter "stamp" Enter p 1 Enter Enter F9 n';

test('a real folder gets the runner\'s files, is remembered, and keeps the old file when a save fails', async (t) => {
  if (web.firefox) return t.skip('the File System Access API is Chromium\'s');
  const opened = await web.open(t);
  let page = opened.page;
  await pickwork(page);
  t.assert.equal(await note(page), 'Tintora works in the folder work now: F5, F7, the printouts and tintora.cnf are written there.');
  t.assert.deepEqual(await listed(page), []);
  await web.type(page, keys);
  const run = web.replay('Space ' + keys);
  const made = fs.readdirSync(run.dir).sort();
  t.assert.deepEqual(made, ['castle.pcs', 'lpt1.prn', 'stamp.cat', 'tintora.cnf']);
  t.assert.deepEqual(await entries(page), made, 'the folder holds what the runner made');
  for (const name of made) web.samebytes(await bytes(page, name), fs.readFileSync(path.join(run.dir, name)), name);
  t.assert.deepEqual(await listed(page), made);

  // A reload works in the folder again, and the browser's storage has none of its files.
  await page.reload();
  await web.started(page);
  t.assert.equal(await page.evaluate(() => document.body.dataset.folder), 'work');
  t.assert.deepEqual(await listed(page), made);
  t.assert.deepEqual(await page.evaluate(async () => (await browser.all()).map(([name]) => name)), []);

  // What another program puts in the folder, or takes from it, the page sees when it is come back to.
  const other = fs.readFileSync(path.join(web.replay('Space Enter Left*9 Down*4 Enter "12" Enter F5 "other" Enter').dir, 'other.pcs'));
  await web.type(page, 'Space');
  await page.evaluate(async (bytes) => {
    const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('work');
    const out = await (await dir.getFileHandle('other.pcs', {create: true})).createWritable();
    await out.write(new Uint8Array(bytes));
    await out.close();
    await dir.removeEntry('stamp.cat');
    window.dispatchEvent(new Event('focus'));
  }, [...other]);
  await page.waitForFunction(() => document.querySelector('#files li[data-name="other.pcs"]') &&
                                   !document.querySelector('#files li[data-name="stamp.cat"]'));
  await web.type(page, 'F6 "other" Enter');
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay('Space F6 "other" Enter', {'other.pcs': other}).screen)),
                 'other.pcs loaded from the folder');
  made.splice(made.indexOf('stamp.cat'), 1, 'other.pcs');
  made.sort();

  // Every write into the folder fails after half its bytes: the old castle.pcs stays whole.
  const old = await bytes(page, 'castle.pcs');
  await page.evaluate(() => {
    const write = FileSystemWritableFileStream.prototype.write;
    FileSystemWritableFileStream.prototype.write = async function (data) {
      await write.call(this, data.slice(0, data.length >> 1));
      throw new DOMException('the disk went away', 'InvalidStateError');
    };
  });
  await web.type(page, 'Enter Right*20 Enter "12" Enter F5 "castle" Enter');
  t.assert.match(await note(page), /(^|; )castle\.pcs was not kept in the folder work \(the disk went away\)(;.*)?; the files? there (is|are) as (it was|they were)\.$/);
  web.samebytes(await bytes(page, 'castle.pcs'), old, 'castle.pcs after the failed save');
  t.assert.deepEqual((await entries(page)).filter((n) => !made.includes(n)), [], 'nothing half written is left');
  t.assert.deepEqual(opened.problems, []);
});

test('a folder whose permission is withdrawn: the files go to the browser\'s storage, the session goes on', async (t) => {
  if (web.firefox) return t.skip('the File System Access API is Chromium\'s');
  const opened = await web.open(t);
  const page = opened.page;
  await pickwork(page);
  const before = 'Enter Right*9 Up*4 Enter "14" Enter F5 "first" Enter';
  await web.type(page, before);
  await page.evaluate(() => {
    FileSystemHandle.prototype.queryPermission = async () => 'prompt';
  });
  await web.type(page, 'Left*3 F3 "2" Enter F5 "second" Enter');
  t.assert.equal(await note(page), 'The page may no longer write in the folder work (its permission was withdrawn): ' +
                                   'the files are kept in the browser\'s storage until it is allowed again.');
  t.assert.equal(await page.evaluate(() => document.body.dataset.folder), '');
  await page.waitForFunction(() => [...document.querySelectorAll('#files li[data-name]')].map((i) => i.dataset.name).join() === 'second.pcs');
  const run = web.replay('Space ' + before + ' Left*3 F3 "2" Enter F5 "second" Enter');
  web.samebytes(Buffer.from(await page.evaluate(async () => [...await browser.get('second.pcs')])),
                fs.readFileSync(path.join(run.dir, 'second.pcs')), 'second.pcs in the browser\'s storage');
  t.assert.deepEqual(await entries(page), ['first.pcs'], 'the folder has what was saved while it was allowed');
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(run.screen)), 'the screen after the fall back');
  t.assert.equal(await page.$eval('#allow', (b) => b.hidden ? '' : b.textContent), 'Allow the folder work again');

  // Allowed again, it is the folder in use once more; a reload that finds it not allowed asks.
  await page.evaluate(() => { FileSystemHandle.prototype.requestPermission = async () => 'granted'; });
  await page.click('#allow');
  await page.waitForFunction(() => document.body.dataset.folder === 'work');
  t.assert.deepEqual(await listed(page), ['first.pcs']);
  await page.evaluateOnNewDocument(() => { FileSystemHandle.prototype.queryPermission = async () => 'prompt'; });
  await page.reload();
  await web.started(page);
  t.assert.equal(await note(page), 'The folder work needs to be allowed again: until it is, the files are kept in the browser\'s storage.');
  t.assert.equal(await page.$eval('#allow', (b) => b.hidden ? '' : b.textContent), 'Allow the folder work again');
  t.assert.deepEqual(await listed(page), ['second.pcs']);
  t.assert.deepEqual(opened.problems, []);
});
