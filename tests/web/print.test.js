// Dumps in the page: their bytes land in lpt1.prn of the folder as the runner's do; the printouts
// listed beside the screen (again after a reload) show in a large view as tintora-preview lays them
// on Letter or A4, download as PNG pages and as a PDF laid out as the preview's, and print through
// the browser at true size, one sheet a page.
'use strict';
const test = require('node:test');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

// What pdfinfo says of a PDF's pages: their number and size.
function pdfpages(file) {
  const info = execFileSync('pdfinfo', [file]).toString();
  return {pages: info.match(/^Pages:\s+(\d+)/m)[1], size: info.match(/^Page size:\s+([\d.]+ x [\d.]+ pts)/m)[1]};
}

// Every page of a PDF drawn at 240 dpi in grey, as PGM files' bytes.
function pdfpixels(file) {
  const dir = web.tempdir('pdf');
  execFileSync('pdftoppm', ['-r', '240', '-gray', file, path.join(dir, 'page')]);
  const out = fs.readdirSync(dir).sort().map((f) => fs.readFileSync(path.join(dir, f)));
  fs.rmSync(dir, {recursive: true, force: true});
  return out;
}

test('a dump shows its preview, downloads as PDF and prints at true size', async (t) => {
  const {page, downloads, problems} = await web.open(t);
  // Two dumps, so two sheets: the second in grey. A dump drops the keys it finds but Esc, so the
  // second F9 comes once the first dump is over (in the runner, once its clock has passed the dump).
  const keys = 'Space Enter Right*5 Up*3 Enter 4 Enter F2 Enter Right*4 Enter "12" Enter p 1 Enter Enter F9 n';
  await web.type(page, keys);
  await web.type(page, 'F9 y');
  const run = web.replay(keys + ' wait:20000 F9 y');
  const prn = path.join(run.dir, 'lpt1.prn');
  const bytes = fs.readFileSync(prn);
  const preview = (paper, out) => {
    execFileSync(process.env.PREVIEW, ['--paper', paper, prn, path.join(run.dir, out)]);
    return path.join(run.dir, out);
  };
  const pngs = [1, 2].map((n) => web.decodepng(fs.readFileSync(path.join(path.dirname(preview('letter', 'page.png')), `page-${n}.png`))));

  await page.waitForSelector('#files li[data-name="lpt1.prn"]');
  await page.click('#files li[data-name="lpt1.prn"] button');
  web.samebytes(await web.download(downloads, 'lpt1.prn'), bytes, 'lpt1.prn of the page');

  // Listed with the last page beside it, and again after a reload.
  await page.waitForSelector('#printed li[data-name="lpt1.prn"] canvas.thumb');
  web.samescreen(await web.canvas(page, 'canvas.thumb'), web.pngrgb(pngs[1]), 'the last page beside the printout', pngs[1].w);
  await web.type(page, 'F5 "printed" Enter');  // saved, so that the reload asks nothing
  await page.reload();
  await web.started(page);
  await page.waitForSelector('#printed li[data-name="lpt1.prn"]');

  const viewbutton = async (text) => (await page.$$('#printed li[data-name="lpt1.prn"] button'))
      .find(async (b) => (await b.evaluate((e) => e.textContent)) === text);
  await (await viewbutton('View')).click();
  await page.waitForSelector('#sheets[open] canvas.paper');
  t.assert.equal(await page.$$eval('#pages canvas.paper', (c) => c.length), 2, 'two sheets in the view');
  for (const n of [1, 2])
    web.samescreen(await web.canvas(page, `#pages figure:nth-child(${n}) canvas.paper`), web.pngrgb(pngs[n - 1]),
                   `sheet ${n} in the view`, pngs[n - 1].w);
  await page.click('#pages figure:nth-child(2) button');
  const got = web.decodepng(await web.download(downloads, 'lpt1-page-2.png'));
  t.assert.deepEqual([got.w, got.h, got.phys, got.palette], [pngs[1].w, pngs[1].h, pngs[1].phys, pngs[1].palette]);
  t.assert.ok(got.indexes.equals(pngs[1].indexes), 'the page PNG downloaded is the preview\'s');

  // Zoomed: true size is the sheet's inches at the CSS inch, 96 pixels.
  await page.click('#zoomtrue');
  t.assert.equal(await page.$eval('#pages canvas.paper', (c) => Math.round(c.getBoundingClientRect().width)), 2040 / 240 * 96);
  await page.click('#zoomin');
  t.assert.equal(await page.$eval('#zoom', (z) => z.textContent), '150%');

  for (const paper of ['letter', 'a4']) {
    await page.select('#paper', paper);
    await page.waitForFunction((w) => document.querySelector('#pages canvas.paper')?.width === w, {}, paper === 'a4' ? 1984 : 2040);
    const want = preview(paper, paper + '.pdf');
    fs.rmSync(path.join(downloads, 'lpt1.pdf'), {force: true});
    await page.click('#sheetpdf');
    const pdf = path.join(downloads, 'lpt1.pdf');
    fs.writeFileSync(pdf, await web.download(downloads, 'lpt1.pdf'));
    t.assert.deepEqual(pdfpages(pdf), pdfpages(want), `the PDF on ${paper}: the preview's pages`);
    const [mine, theirs] = [pdfpixels(pdf), pdfpixels(want)];
    mine.forEach((p, i) => t.assert.ok(p.equals(theirs[i]), `${paper} PDF page ${i + 1} drawn as the preview's`));

    // The browser's print: asked for (headless, its dialog would keep the page busy), then the page's
    // print media made into a PDF at the sizes it asks for, as the browser prints it.
    await page.evaluate(() => {
      delete document.body.dataset.printing;
      delete document.body.dataset.printed;
      window.print = () => { document.body.dataset.printed = document.body.dataset.printing; };
    });
    await page.click('#sheetprint');
    await page.waitForFunction(() => document.body.dataset.printed === 'lpt1.prn');
    const printed = path.join(downloads, 'printed.pdf');
    fs.writeFileSync(printed, await page.pdf({preferCSSPageSize: true}));
    // Chromium rounds a page's size to its own units, a fraction of a point.
    const [got, sheet] = [pdfpages(printed), pdfpages(want)];
    t.assert.equal(got.pages, sheet.pages, `printed on ${paper}: a sheet a page`);
    const points = (p) => p.size.split(' x ').map(parseFloat);
    points(got).forEach((v, i) => t.assert.ok(Math.abs(v - points(sheet)[i]) < 0.5,
                                              `printed on ${paper}: ${got.size} is the sheet's ${sheet.size}`));
  }
  // The view takes the keys while it is up, and Esc closes it: the program sees none of them, and its
  // title page (up since the reload) stays.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('sheets').open);
  t.assert.equal(await page.title(), 'Tintora', 'the keys in the view went nowhere');
  t.assert.equal(await page.evaluate(() => document.body.dataset.taken), '0');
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
