// A session shared by a link: the README's drawing typed into the page and shared, the link replayed
// by tintora-replay --link and by a fresh page pixel for pixel, the picture kept from there as the
// runner saves it; damaged links say so in one line and the page starts afresh.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const web = require('./browser.js');

// tintora-replay --link on the link, in a fresh folder: the screen as RGB bytes.
function replaylink(link) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tintora-web-link-'));
  fs.writeFileSync(path.join(dir, 'link.txt'), link);
  execFileSync(process.env.REPLAY, ['--dir', dir, '--link', path.join(dir, 'link.txt'), '--png', path.join(dir, 'screen.png')]);
  const rgb = web.pngrgb(web.decodepng(fs.readFileSync(path.join(dir, 'screen.png'))));
  fs.rmSync(dir, {recursive: true, force: true});
  return rgb;
}

// The frames of a GIF as RGB bytes, each drawn over the one before (omggif's reader, which the
// page's writer comes with).
function gifframes(bytes) {
  const {GifReader} = require(path.join(process.env.TINTORA_SITE, '../page-npm/node_modules/omggif'));
  const reader = new GifReader(new Uint8Array(bytes));
  const rgba = new Uint8Array(reader.width * reader.height * 4);
  const frames = [];
  for (let i = 0; i < reader.numFrames(); i++) {
    reader.decodeAndBlitFrameRGBA(i, rgba);
    const rgb = Buffer.alloc(reader.width * reader.height * 3);
    for (let j = 0, k = 0; j < rgba.length; j += 4) {
      rgb[k++] = rgba[j];
      rgb[k++] = rgba[j + 1];
      rgb[k++] = rgba[j + 2];
    }
    frames.push(rgb);
  }
  return {w: reader.width, h: reader.height, frames};
}

// A new tab of the browser opened at address, once its program has started.
async function opentab(opened, address) {
  const page = await opened.browser.newPage();
  page.on('pageerror', (e) => opened.problems.push(e.message));
  page.on('dialog', (d) => d.accept());
  await page.setViewport({width: 1280, height: 720});
  await page.goto(address);
  await web.started(page);
  return page;
}

test('a shared drawing replays in the runner and in a fresh page', async (t) => {
  const opened = await web.open(t);
  const {page, problems} = opened;
  await web.type(page, web.drawing);
  await page.click('#share');
  await page.waitForFunction(() => !document.querySelector('#sharing').hidden);
  const address = await page.$eval('#link', (e) => e.value);
  assert.ok(address.startsWith(opened.url + '#s='), address);
  const link = address.slice(opened.url.length);
  // The README's drawing: its texts and colours weigh more than a thousand keys' moves (see
  // tests/share_test.cpp), and the page deflates as well as the runner.
  console.log(`the README drawing's link made in the page: ${link.length} characters`);
  assert.ok(link.length <= 240, `the README drawing's link is ${link.length} characters`);
  const page1 = await web.canvas(page);
  web.samescreen(replaylink(link), page1, 'tintora-replay --link on the page\'s link');

  const fresh = await opentab(opened, address);
  await fresh.waitForFunction(() => document.body.dataset.link === 'replayed');
  await web.settled(fresh);
  web.samescreen(await web.canvas(fresh), page1, 'a fresh page on the link');
  assert.equal(await fresh.$eval('#linked', (e) => e.hidden), false);

  // Its timelapse: the screen when the program first waited for a command and after each of the
  // seven steps, each the runner's screen after the drawing's lines up to that step.
  assert.equal(await fresh.$eval('#timelapse', (e) => e.hidden), false);
  assert.equal(await fresh.$eval('#timelapse', (e) => e.dataset.frames), '8');
  const lines = web.drawing.split('\n');
  const steplines = [2, 4, 5, 6, 7, 9, 10, 11];
  for (const [i, n] of steplines.entries()) {
    const frame = await fresh.evaluate((i) => {
      const at = tintora._web_frame(i, 640, 350);
      const rgba = tintora.HEAPU8.subarray(at, at + 640 * 350 * 4);
      const rgb = [];
      for (let j = 0; j < rgba.length; j += 4) rgb.push(rgba[j], rgba[j + 1], rgba[j + 2]);
      return rgb;
    }, i);
    const want = web.pngrgb(web.decodepng(web.replay(lines.slice(0, n).join('\n') + '\n').screen));
    web.samescreen(Buffer.from(frame), want, `timelapse frame ${i}`);
  }
  await fresh.click('#lapseplay');
  await fresh.waitForFunction(() => document.querySelector('#timelapse').dataset.frame === '7' &&
                                    document.querySelector('#lapseplay').textContent === 'Play');

  // Its GIF: the frames of the runner's --timelapse of the drawing, 1280 x 960.
  await fresh.click('#lapsegif');
  const gif = await web.download(opened.downloads, 'tintora-timelapse.gif');
  const lapse = web.replay(web.drawing, {}, ['--timelapse', 'lapse.gif']);
  const ours = gifframes(gif), runners = gifframes(fs.readFileSync(path.join(lapse.dir, 'lapse.gif')));
  assert.equal(ours.w, 1280);
  assert.equal(ours.h, 960);
  assert.equal(ours.frames.length, 8);
  assert.equal(runners.frames.length, 8);
  ours.frames.forEach((f, i) => web.samescreen(f, runners.frames[i], `the page's GIF frame ${i}`, 1280));

  // Kept: the program saves it, as the runner saves the drawing under that name.
  await fresh.click('#keepshared');
  await web.settled(fresh);
  await fresh.waitForSelector('#files li[data-name="shared1.pcs"]');
  const saved = web.replay(web.drawing + ' F5 "shared1" Enter');
  const kept = await fresh.evaluate(() => Array.from(tintora.FS.readFile('/tintora/shared1.pcs')));
  web.samebytes(Buffer.from(kept), fs.readFileSync(path.join(saved.dir, 'shared1.pcs')), 'shared1.pcs');

  // And drawn on from there: a line more, as the runner draws it after the drawing.
  await web.type(fresh, 'Right*5 Enter Down*5 Enter "12" Enter');
  const more = web.replay(web.drawing + ' F5 "shared1" Enter Right*5 Enter Down*5 Enter "12" Enter');
  web.samescreen(await web.canvas(fresh), web.pngrgb(web.decodepng(more.screen)), 'drawn on after the link');
  assert.deepEqual(problems, []);
});

test('damaged links say so and the page starts afresh', async (t) => {
  const opened = await web.open(t);
  const made = web.replay(web.drawing, {}, ['--share', 'link.txt']);
  const good = fs.readFileSync(path.join(made.dir, 'link.txt'), 'utf8').trim();
  const cases = [
    ['bad base64', good.slice(0, 20) + '*' + good.slice(21), 'the link is damaged: character 18 after #s= is not base64url'],
    ['cut mid-character', good.slice(0, 3 + 4 * 10 + 1), 'the link is cut short'],
    ['truncated', good.slice(0, 3 + 4 * 10), 'the link is damaged: its deflate data is not valid or is cut short'],
    ['not a journal', '#s=' + zlib.deflateRawSync('Space\n#= open nonsense\n').toString('base64url'),
     'the link is damaged: line 2 is damaged'],
  ];
  for (const [name, link, says] of cases) {
    const page = await opentab(opened, opened.url + link);
    await page.waitForFunction(() => document.body.dataset.link === 'refused');
    const note = await page.$eval('#note', (e) => e.textContent);
    assert.equal(note, 'This link cannot be replayed: ' + says + '. Tintora starts afresh.', name);
    // The title page, as at any fresh start: a key ends it.
    await web.type(page, 'Space');
    web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay('Space').screen)), name + ': a fresh start');
    await page.close();
  }
  assert.deepEqual(opened.problems, []);
});
