// A dump in the page: its bytes land in lpt1.prn of the folder as the runner's do, and the page shows
// and offers the printout as tintora-preview draws it.
'use strict';
const test = require('node:test');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

test('a dump shows its preview', async (t) => {
  const {page, downloads, problems} = await web.open(t);
  const keys = 'Space Enter Right*5 Up*3 Enter 4 Enter F2 Enter Right*4 Enter "12" Enter p 1 Enter Enter F9 n';
  await web.type(page, keys);
  const run = web.replay(keys);
  const bytes = fs.readFileSync(path.join(run.dir, 'lpt1.prn'));
  const png = path.join(run.dir, 'page.png');
  execFileSync(process.env.PREVIEW, [path.join(run.dir, 'lpt1.prn'), png]);
  const preview = web.decodepng(fs.readFileSync(png));

  await page.waitForSelector('#files li[data-name="lpt1.prn"]');
  await page.click('#files li[data-name="lpt1.prn"] button');
  web.samebytes(await web.download(downloads, 'lpt1.prn'), bytes, 'lpt1.prn of the page');

  await page.waitForSelector('.printout canvas.paper');
  t.assert.equal(await page.$$eval('.printout canvas.paper', (c) => c.length), 1, 'one page printed');
  web.samescreen(await web.canvas(page, '.printout canvas.paper'), web.pngrgb(preview), 'the printout on the page',
                 preview.w);
  const [bytesbutton, pagebutton] = await page.$$('.printout button');
  await bytesbutton.click();
  web.samebytes(await web.download(downloads, 'lpt1-printout-1.prn'), bytes, 'the printout\'s bytes downloaded');
  await pagebutton.click();
  const got = web.decodepng(await web.download(downloads, 'lpt1-printout-1-page-1.png'));
  t.assert.deepEqual([got.w, got.h, got.phys, got.palette], [preview.w, preview.h, preview.phys, preview.palette]);
  t.assert.ok(got.indexes.equals(preview.indexes), 'the page PNG downloaded is the preview\'s');
  t.assert.deepEqual(problems, []);
});

// A printer definition of the user's own, uploaded in upper case and named in lower case at the p
// prompt, drives the dump as it does on the desktop.
test('an uploaded printer definition', async (t) => {
  const {page, problems} = await web.open(t);
  const upload = web.tempdir('upload');
  t.after(() => fs.rmSync(upload, {recursive: true, force: true}));
  const mine = Buffer.from('33 24 4C 5A\n');
  fs.writeFileSync(path.join(upload, 'MINE.PDF'), mine);
  await (await page.$('#upload')).uploadFile(path.join(upload, 'MINE.PDF'));
  await page.waitForFunction(() => document.getElementById('note').textContent === 'Uploaded MINE.PDF.');
  const keys = 'Space Enter Right*5 Enter 4 Enter p 1 Enter "mine" Enter F9 n';
  await web.type(page, keys);
  const run = web.replay(keys, {'MINE.PDF': mine});
  const want = fs.readFileSync(path.join(run.dir, 'lpt1.prn'));
  t.assert.equal(want[2], 0x24, 'the runner used MINE.PDF');
  web.samebytes(Buffer.from(await page.evaluate(() => [...tintora.FS.readFile('/tintora/lpt1.prn')])), want, 'lpt1.prn');
  t.assert.deepEqual(problems, []);
});
