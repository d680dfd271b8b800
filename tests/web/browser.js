// What the browser tests share: the page served on 127.0.0.1 and opened in headless Chromium, again
// in later tabs of the same browser, keys typed in the script language of tintora-replay, the canvas
// and downloads read back, PNG files decoded, and the runner and the preview run on the same keys for
// the expected results.
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const source = process.env.SOURCE_DIR || path.resolve(__dirname, '../..');
const site = process.env.TINTORA_SITE || path.join(source, 'build-web/site');
// Debian's Chromium; BROWSER=firefox runs the same tests in Debian's Firefox ESR.
const firefox = process.env.BROWSER === 'firefox';
const executable = firefox ? '/usr/bin/firefox-esr' : '/usr/bin/chromium';
const {serve} = require(path.join(source, 'web/serve.js'));

function puppeteer() {
  try {
    return require('puppeteer-core');
  } catch {
    assert.fail('puppeteer-core is not installed: make test installs it from npm into build-web/npm');
  }
}

function tempdir(what) { return fs.mkdtempSync(path.join(os.tmpdir(), 'tintora-web-' + what + '-')); }

// A browser on the page with a fresh profile and its own download folder. A test's t.after closes
// it, the browser and the server (opened.server, see web/serve.js) both. What it returns is what visit needs for later tabs; problems
// gathers the errors of every tab.
async function open(t, {viewport} = {}) {
  assert.ok(fs.existsSync(path.join(site, 'index.html')) && fs.existsSync(path.join(site, 'tintora.wasm')),
            `the web build is missing in ${site}: make web builds it (Debian's emscripten)`);
  assert.ok(fs.existsSync(executable), `${executable} is missing: Debian's ${firefox ? 'firefox-esr' : 'chromium'} package provides it`);
  // The driver first: a server started before a missing driver fails the test would keep it running.
  const driver = puppeteer();
  const server = await serve(site, 0);
  const downloads = tempdir('downloads');
  const browser = await driver.launch(firefox ? {
    browser: 'firefox',
    executablePath: executable,
    headless: true,
    extraPrefsFirefox: {
      'browser.download.folderList': 2, 'browser.download.dir': downloads, 'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
    },
  } : {
    executablePath: executable,
    headless: true,
    // Chromium's sandbox refuses to start as root, which CI is.
    args: process.getuid() === 0 ? ['--no-sandbox'] : [],
    downloadBehavior: {policy: 'allow', downloadPath: downloads},
  });
  t.after(async () => {
    await browser.close();
    server.close();
    fs.rmSync(downloads, {recursive: true, force: true});
  });
  const opened = {browser, server, url: `http://127.0.0.1:${server.address().port}/`, downloads, problems: []};
  opened.page = await visit(opened, {viewport});
  return opened;
}

// A new tab on the page in the browser of open, as a later visit: the same profile and storage.
// With asks, the tabs before it are gone and the page is to ask whether to bring back the last
// session: it is opened once their journals are free (their locks released, which a crash does
// only when the browser has seen it) and left at the question. Otherwise it is started. A viewport
// (puppeteer's: width, height, hasTouch, isMobile...) stands for another device than the desktop's.
async function visit(opened, {asks = false, viewport = {width: 1280, height: 720}} = {}) {
  const page = await opened.browser.newPage();
  page.on('pageerror', (e) => opened.problems.push(e.message));
  page.on('dialog', (d) => d.accept());  // leaving a drawing asks first
  await page.setViewport(viewport);
  if (asks) {
    await page.goto(opened.url + 'page.css');  // the page's origin, without the program
    await page.waitForFunction(async () => (await navigator.locks.query()).held.length === 0);
  }
  await page.goto(opened.url);
  if (asks) await page.waitForSelector('#recover[open]');
  else await started(page);
  return page;
}

// The title page is up: the program runs and has drawn.
async function started(page) {
  await page.waitForFunction(() => ['running', 'waiting'].includes(document.body.dataset.state) &&
                                    document.body.dataset.shown === 'yes', {timeout: 30000});
}

// The program has read every key the page took and waits for the next, and its journal holds them.
async function settled(page, timeout = 60000) {
  await page.waitForFunction(() => document.body.dataset.state === 'waiting' &&
                                    document.body.dataset.read === document.body.dataset.taken &&
                                    document.body.dataset.journal !== 'storing', {timeout});
}

// The keys of a script in tintora-replay's language, as the browser names them: key names, single
// characters, "strings", numbers of two or more digits as strings, *N repeats, # comments; Undo and
// Redo are the page's Ctrl+Z and Ctrl+Y, typed as chords (a list of keys held down in turn).
const names = {
  up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End',
  pgup: 'PageUp', pgdn: 'PageDown', ins: 'Insert', del: 'Delete', enter: 'Enter', esc: 'Escape',
  backspace: 'Backspace', tab: 'Tab', space: ' ', undo: ['Control', 'z'], redo: ['Control', 'y'],
};
for (let i = 1; i <= 10; i++) names['f' + i] = 'F' + i;

function keys(text) {
  const out = [];
  const pattern = /#[^\n]*|"((?:[^"\\]|\\.)*)"(?:\*(\d+))?|(\S+?)(?:\*(\d+))?(?=\s|$)/g;
  for (const m of text.matchAll(pattern)) {
    if (m[0].startsWith('#')) continue;
    let one;
    if (m[1] !== undefined) one = [...m[1].replace(/\\(.)/g, '$1')];
    else if (names[m[3].toLowerCase()]) one = [names[m[3].toLowerCase()]];
    else if (m[3].length === 1 || /^\d+$/.test(m[3])) one = [...m[3]];
    else throw new Error(`the browser tests cannot type ${m[3]}`);
    for (let n = Number(m[2] || m[4] || 1); n > 0; n--) out.push(...one);
  }
  return out;
}

// Types the keys of a script into the page and waits until the program has read them all.
async function type(page, text) {
  for (const key of keys(text)) await press(page, key);
  await settled(page);
}

// One key, or a chord: the keys held down in turn and let go in the other order.
async function press(page, key) {
  if (!Array.isArray(key)) return page.keyboard.press(key);
  for (const k of key) await page.keyboard.down(k);
  for (const k of [...key].reverse()) await page.keyboard.up(k);
}

// A canvas of the page (the screen as the program drew it unless another is named) as RGB bytes.
async function canvas(page, selector = '#ega') {
  const base64 = await page.evaluate((selector) => {
    const c = document.querySelector(selector);
    const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < rgba.length; i += 4) s += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(s);
  }, selector);
  return Buffer.from(base64, 'base64');
}

// A palette or RGB PNG of 8 bits or fewer a sample as its size, colours, one index a pixel (palette)
// or its RGB bytes (png.rgb), and its pHYs chunk.
function decodepng(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A], 'not a PNG');
  const png = {palette: [], phys: null};
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') Object.assign(png, {w: data.readUInt32BE(0), h: data.readUInt32BE(4), depth: data[8], kind: data[9]});
    if (type === 'PLTE') for (let i = 0; i < data.length; i += 3) png.palette.push(data.readUIntBE(i, 3));
    if (type === 'pHYs') png.phys = {x: data.readUInt32BE(0), y: data.readUInt32BE(4), unit: data[8]};
    if (type === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  assert.ok(png.kind === 3 || (png.kind === 2 && png.depth === 8), 'not a palette or 8-bit RGB PNG');
  const step = png.kind === 2 ? 3 : 1;  // bytes from a byte to the one it is filtered against
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = Math.ceil(png.w * png.depth * step / 8);
  const rows = Buffer.alloc(stride * png.h);
  for (let y = 0; y < png.h; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= step ? out[i - step] : 0, b = up[i], c = i >= step ? up[i - step] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predict = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[i] = (line[i] + predict) & 0xFF;
    }
  }
  if (png.kind === 2) {
    png.rgb = rows;
    return png;
  }
  png.indexes = Buffer.alloc(png.w * png.h);
  for (let y = 0; y < png.h; y++)
    for (let x = 0; x < png.w; x++) {
      const bit = x * png.depth;
      png.indexes[y * png.w + x] = rows[y * stride + (bit >> 3)] >> (8 - png.depth - (bit & 7)) & ((1 << png.depth) - 1);
    }
  return png;
}

// A PNG's pixels as RGB bytes, to hold against a canvas.
function pngrgb(png) {
  const out = Buffer.alloc(png.w * png.h * 3);
  png.indexes.forEach((i, n) => out.writeUIntBE(png.palette[i], n * 3, 3));
  return out;
}

// Asserts two screens of RGB bytes are the same, naming the first pixel that differs.
function samescreen(got, want, what, w = 640) {
  assert.equal(got.length, want.length, `${what}: sizes differ`);
  for (let i = 0; i < got.length; i += 3)
    if (got.readUIntBE(i, 3) !== want.readUIntBE(i, 3))
      assert.fail(`${what}: pixel (${(i / 3) % w}, ${Math.floor(i / 3 / w)}) is ` +
                  `#${got.readUIntBE(i, 3).toString(16).padStart(6, '0')}, not #${want.readUIntBE(i, 3).toString(16).padStart(6, '0')}`);
}

// Asserts two files are byte for byte the same, naming the first byte that differs.
function samebytes(got, want, what) {
  const n = Math.min(got.length, want.length);
  for (let i = 0; i < n; i++)
    if (got[i] !== want[i]) assert.fail(`${what}: byte ${i} is ${got[i]}, not ${want[i]}`);
  assert.equal(got.length, want.length, `${what}: ${got.length} bytes, not ${want.length}`);
}

// tintora-replay on a script in a fresh folder (files: names and bytes put there first; options:
// more of the runner's, their files in that folder); returns the folder and the screen as PNG bytes.
function replay(script, files = {}, options = []) {
  const dir = tempdir('replay');
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const png = path.join(dir, 'screen.png.out');
  execFileSync(process.env.REPLAY, ['--dir', dir, '--png', png, ...options, '-'], {input: script, cwd: dir});
  const screen = fs.readFileSync(png);
  fs.rmSync(png);
  return {dir, screen};
}

// A file of the download folder once it is whole: no partial file beside it (Chromium's .crdownload,
// Firefox's .part, which Firefox opens after an empty placeholder) and its size steady for 300 ms.
async function download(downloads, name, timeout = 20000) {
  const file = path.join(downloads, name);
  let size = -1, steady = 0;
  for (const end = Date.now() + timeout; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    const partial = fs.existsSync(file + '.crdownload') || fs.existsSync(file + '.part');
    const now = !partial && fs.existsSync(file) ? fs.statSync(file).size : -1;
    steady = now >= 0 && now === size ? steady + 1 : 0;
    size = now;
    if (steady === 3) return fs.readFileSync(file);
  }
  assert.fail(`no download of ${name}; the folder holds ${fs.readdirSync(downloads).join(', ') || 'nothing'}`);
}

const drawing = fs.readFileSync(path.join(source, 'docs/drawing.script'), 'utf8');

module.exports = {
  open, visit, started, settled, keys, type, press, canvas, decodepng, pngrgb, samescreen, samebytes, replay, download,
  drawing, source, site, tempdir, firefox,
};
