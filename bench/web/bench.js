// The browser bench (make bench runs it after the native ones): the page of make web in headless
// Chromium beside a minimal page that puts and scales one changed row a key (minimal.html), and a
// burst of keys in the page beside tintora-replay on the same keys.
//   node bench/web/bench.js [SITE] [REPLAY]   (NODE_PATH: build-web/npm/node_modules, for puppeteer-core)
// A key's cost is the main thread's time (Chromium's TaskDuration: script, style, layout, paint) over
// a run of keys, each typed once the last was shown, divided by the keys. The burst is 10,000 keys
// handed to the page at once, from the first until the program has read them all and shows the
// screen, less the browser's own time to make and send the same events to a listener that does
// nothing (both figures are given); the runner's time is its run on the same keys less its run on none. Each figure is the best
// of a few runs, and each run is checked to have done the work: the minimal page took every key, the
// page's screen after the burst is the runner's.
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const source = path.resolve(__dirname, '../..');
const site = path.resolve(process.argv[2] || path.join(source, 'build-web/site'));
const replay = path.resolve(process.argv[3] || path.join(source, 'build/tintora-replay'));
const web = require(path.join(source, 'tests/web/browser.js'));
const {serve} = require(path.join(source, 'web/serve.js'));

const keyed = 300;     // keys timed one at a time
const burst = 10000;   // keys at once
const runs = 3;

async function taskms(client) {
  const {metrics} = await client.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
}

// Main-thread ms a key: each key typed once the one before was shown (done: the page has caught up).
async function perkey(page, done) {
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  const keys = ['ArrowRight', 'ArrowLeft'];
  for (let i = 0; i < 20; i++) {  // the page warmed up: its code compiled, its canvases made
    await page.keyboard.press(keys[i % 2]);
    await done(page);
  }
  const before = await taskms(client);
  for (let i = 0; i < keyed; i++) {
    await page.keyboard.press(keys[i % 2]);
    await done(page);
  }
  return (await taskms(client) - before) / keyed;
}

// In the page: n keys sent at once as the browser sends typed keys, then the ms until the program has
// read them all and shows the screen (on a page without the program, until they are sent).
function keyburst(n) {
  return new Promise((done) => {
    const body = document.body;
    const program = 'taken' in body.dataset;
    if (!program) document.addEventListener('keydown', () => {});
    const start = performance.now();
    for (let i = 0; i < n; i++) {
      const key = i % 2 ? 'ArrowLeft' : 'ArrowRight';
      document.dispatchEvent(new KeyboardEvent('keydown', {key, code: key, bubbles: true}));
    }
    const end = () => {
      if (program && (body.dataset.state !== 'waiting' || body.dataset.read !== body.dataset.taken)) return false;
      done(performance.now() - start);
      return true;
    };
    if (!end()) new MutationObserver((_, o) => { if (end()) o.disconnect(); }).observe(body, {attributes: true});
  });
}

const caughtup = (page) => page.waitForFunction(() => document.body.dataset.state === 'waiting' &&
                                                      document.body.dataset.read === document.body.dataset.taken,
                                                {polling: 'mutation'});

async function main() {
  assert.ok(fs.existsSync(path.join(site, 'tintora.wasm')), `no web build in ${site}: make web builds it`);
  const tintora = await serve(site, 0);
  const minimal = await serve(__dirname, 0);
  const browser = await require('puppeteer-core').launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const results = {page: Infinity, minimal: Infinity, burst: Infinity, events: Infinity, runner: Infinity};
  try {
    for (let run = 0; run < runs; run++) {
      const context = await browser.createBrowserContext();  // a fresh profile: no service worker, no journal
      const page = await context.newPage();
      page.on('dialog', (d) => d.accept());
      await page.setViewport({width: 1280, height: 720});
      await page.goto(`http://127.0.0.1:${tintora.address().port}/`);
      await web.started(page);
      await page.keyboard.press('Space');  // the title page over
      await caughtup(page);
      const [w, h] = await page.$eval('#screen', (c) => [c.width, c.height]);
      results.page = Math.min(results.page, await perkey(page, caughtup));

      // The burst: Right and Left in turn, so the crosshair ends where it began.
      results.burst = Math.min(results.burst, await page.evaluate(keyburst, burst));
      if (run === 0) {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tintora-bench-'));
        const keys = 'Space ' + 'Right Left '.repeat(keyed / 2 + 10 + burst / 2);
        execFileSync(replay, ['--dir', dir, '--png', path.join(dir, 'screen.png'), '-'], {input: keys});
        web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(fs.readFileSync(path.join(dir, 'screen.png')))),
                       'the page after the burst');
        fs.rmSync(dir, {recursive: true, force: true});
      }
      await context.close();

      // The browser's own part of a burst: the same events made and sent to a listener that does nothing.
      const blank = await browser.newPage();
      results.events = Math.min(results.events, await blank.evaluate(keyburst, burst));
      await blank.close();

      const other = await browser.newPage();
      await other.goto(`http://127.0.0.1:${minimal.address().port}/minimal.html?w=${w}&h=${h}`);
      let typed = 0;
      results.minimal = Math.min(results.minimal, await perkey(other, async (p) => {
        typed++;
        await p.waitForFunction((n) => Number(document.body.dataset.keys) === n, {polling: 'mutation'}, typed);
      }));
      assert.equal(await other.evaluate(() => Number(document.body.dataset.keys)), keyed + 20, 'the minimal page took every key');
      await other.close();

      // The runner: the same keys and none, in a folder of their own.
      const timed = (keys) => {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tintora-bench-'));
        const start = process.hrtime.bigint();
        execFileSync(replay, ['--dir', dir, '-'], {input: keys});
        const ms = Number(process.hrtime.bigint() - start) / 1e6;
        fs.rmSync(dir, {recursive: true, force: true});
        return ms;
      };
      results.runner = Math.min(results.runner, timed('Space ' + 'Right Left '.repeat(burst / 2)) - timed('Space'));
    }
  } finally {
    await browser.close();
    tintora.close();
    minimal.close();
  }
  const f = (v) => v.toFixed(3);
  console.log(`page, main-thread time a key: ${f(results.page)} ms; minimal page putting and scaling one row: ` +
              `${f(results.minimal)} ms; ratio ${(results.page / results.minimal).toFixed(2)} (at most 2)`);
  const own = results.burst - results.events;
  console.log(`page, a burst of ${burst} keys until shown: ${f(results.burst)} ms, of which the browser's making and sending ` +
              `the events to a listener that does nothing: ${f(results.events)} ms; the page's own: ${f(own)} ms; ` +
              `tintora-replay on the same keys: ${f(results.runner)} ms; ratio of the page's own ` +
              `${(own / results.runner).toFixed(2)} (at most 3), of the whole ${(results.burst / results.runner).toFixed(2)}`);
}

main().catch((e) => {
  console.error('bench/web/bench.js: ' + (e?.stack || e));
  process.exit(1);
});
