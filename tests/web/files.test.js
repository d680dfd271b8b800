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
  fs.writeFileSync(path.join(upload, 'castle.pcs'), Buffer.from('an old file'));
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

// The folder is written back to the browser's storage when a file was written, not at every key.
test('storage is written when a file is', async (t) => {
  const {page, problems} = await web.open(t);
  await page.evaluate(() => {
    window.writes = 0;
    const sync = tintora.FS.syncfs;
    tintora.FS.syncfs = function (populate, ...rest) {
      if (populate === false) window.writes++;
      return sync.call(this, populate, ...rest);
    };
  });
  await web.type(page, 'Space Right*20 Enter Down*9 Enter "12" Enter');
  t.assert.equal(await page.evaluate(() => window.writes), 0, 'keys that write no file');
  await web.type(page, 'F5 "kept" Enter');
  t.assert.equal(await page.evaluate(() => window.writes), 1, 'a save');
  await web.type(page, 'Left*5 Up*5');
  t.assert.equal(await page.evaluate(() => window.writes), 1, 'keys after the save');
  t.assert.deepEqual(await listed(page), ['kept.pcs']);
  t.assert.deepEqual(problems, []);
});
