// The page on a phone held upright and sideways and on a tablet, by touch alone: the keypad's buttons,
// found by their names in the script language, type the README's drawing (text through the text
// field, as the device's keyboard puts it in) and give the runner's screen; the live region reads the
// runner's message line after every line of it; taps on the picture move the crosshair where the
// runner's arrow keys take it and mark a point where it stands; the session so made replays in the
// runner pixel for pixel; everything is on the screen, and swipes and pinches move nothing.
'use strict';
const test = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

const devices = [
  {name: 'phone portrait', width: 390, height: 844, full: 'width'},
  {name: 'phone landscape', width: 844, height: 390, full: 'height'},
  {name: 'tablet', width: 820, height: 1180, full: 'width'},
];

// The runner on a script: its screen (RGB), its message line (row 0 of --text) and the crosshair.
function runner(script) {
  const run = web.replay(script, {}, ['--text', 'text.txt', '--state', 'state.txt']);
  const state = Object.fromEntries(fs.readFileSync(path.join(run.dir, 'state.txt'), 'utf8').trim().split('\n')
      .map((l) => l.split(' ')).map(([k, v]) => [k, Number(v)]));
  return {screen: web.pngrgb(web.decodepng(run.screen)), row0: fs.readFileSync(path.join(run.dir, 'text.txt'), 'utf8').split('\n')[0], state};
}

// Types a line of script by touch: each key by its button's name, a number followed by Enter by the
// colour strip (after F4, by the digits' buttons), and a string into the text field as the device's
// keyboard would insert it.
async function bytouch(page, line) {
  const tokens = [...line.replace(/#.*/, '').matchAll(/"((?:[^"\\]|\\.)*)"|(\S+?)(?:\*(\d+))?(?=\s|$)/g)];
  for (let i = 0; i < tokens.length; i++) {
    const [, string, name, times] = tokens[i];
    if (string !== undefined && /^\d+$/.test(string) && tokens[i - 1]?.[2] === 'F4') {
      for (const d of string) await (await page.$(`aria/${d}[role="button"]`)).tap();
    } else if (string !== undefined && /^\d+$/.test(string) && tokens[i + 1]?.[2] === 'Enter') {
      await (await page.$(`#keypad button[aria-label^="Colour ${string},"]`)).tap();
      i++;
    } else if (string !== undefined) {
      await page.focus('#typing');
      for (const c of string.replace(/\\(.)/g, '$1')) await page.keyboard.sendCharacter(c);
    } else {
      const button = await page.$(`aria/${name}[role="button"]`);
      if (!button) throw new Error(`no button named ${name}`);
      for (let n = Number(times || 1); n > 0; n--) await button.tap();
    }
  }
}

// The plane coordinate along one axis that v reaches by steps of t within low..high whose screen
// coordinate comes nearest to goal, the fewest steps when two come as near.
function nearest(v, t, low, high, goal, at) {
  let best = v;
  for (let n = 1; n < 1000; n++)
    for (const w of [v + n * t, v - n * t])
      if (w >= low && w <= high && Math.abs(at(w) - goal) < Math.abs(at(best) - goal)) best = w;
  return best;
}
const screenx = (x) => x + 319;
const screeny = (y) => 175 - ((y * 93) >> 7);

for (const device of devices) {
  test(`by touch on a ${device.name} (${device.width} x ${device.height})`, {skip: web.firefox && 'touch is emulated in Chromium only'}, async (t) => {
    const viewport = {width: device.width, height: device.height, hasTouch: true, isMobile: true, deviceScaleFactor: 2};
    const {page, problems} = await web.open(t, {viewport});
    await page.waitForSelector('#keypad:not([hidden]) .pad button');

    // The whole page on the screen, the screen as large as fits, nothing to scroll.
    const fits = await page.evaluate((w, h) => {
      const off = [];
      for (const e of document.querySelectorAll('#screen, #keypad button, #keypad input')) {
        const r = e.getBoundingClientRect();
        if (r.left < -0.5 || r.top < -0.5 || r.right > w + 0.5 || r.bottom > h + 0.5 || r.width < 18 || r.height < 18)
          off.push(`${e.getAttribute('aria-label') || e.id}: ${r.left},${r.top} ${r.width} x ${r.height}`);
      }
      const s = $('screen').getBoundingClientRect();
      return {off, w, h, screen: [s.width, s.height], scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
              inner: [innerWidth, innerHeight]};
    }, device.width, device.height);
    t.assert.deepEqual(fits.off, [], 'off the screen or too small to touch');
    t.assert.deepEqual([...fits.scroll, ...fits.inner], [fits.w, fits.h, fits.w, fits.h], 'the page scrolls');
    t.assert.ok(Math.abs(fits.screen[0] / fits.screen[1] - 4 / 3) < 0.01, `the screen is ${fits.screen}, not 4:3`);
    t.assert.equal(Math.round(fits.screen[device.full === 'width' ? 0 : 1]), device.full === 'width' ? fits.w : fits.h,
                   `the screen is ${fits.screen}: not the full ${device.full}`);

    // The drawing by touch, the live region read after each line; the title page's any key is a tap.
    let typed = '';
    for (const line of web.drawing.split('\n').filter((l) => l.replace(/#.*/, '').trim())) {
      if (!typed) {
        t.assert.match(line, /^Space\b/);
        await page.touchscreen.tap(device.width / 2, 100);
      } else {
        await bytouch(page, line);
      }
      await web.settled(page);
      typed += line + '\n';
      t.assert.equal(await page.$eval('#said', (p) => p.textContent), runner(typed).row0, `the live region after ${line}`);
    }
    const drawn = runner(web.drawing);
    web.samescreen(await web.canvas(page), drawn.screen, 'the canvas after the drawing by touch');
    if (process.env.TINTORA_SHOTS) {  // the README's pictures: make them with TINTORA_SHOTS=docs
      await page.evaluate(() => document.activeElement.blur());
      await page.screenshot({path: path.join(process.env.TINTORA_SHOTS, `${device.name.replace(' ', '-')}.png`)});
    }

    // Swipes and a pinch over the screen and the pad: nothing scrolls or zooms, and only the keys
    // touched are typed: none on the screen, one for each finger put down on the pad.
    const cdp = await page.createCDPSession();
    const before = Number(await page.evaluate(() => document.body.dataset.taken));
    const centre = async (where) => page.$eval(where, (e) => {
      const r = e.getBoundingClientRect();
      return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    const touches = async (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    for (const [one, two, three] of [['#screen', '#screen', '#screen'],
                                     ['[aria-label="5"]', '[aria-label="3"]', '[aria-label="7"]']]) {
      const a = await centre(one), b = await centre(two), c = await centre(three);
      await touches('touchStart', [a]);
      for (let d = 20; d <= 120; d += 20) await touches('touchMove', [{x: a.x - d, y: a.y + d / 4}]);
      await touches('touchEnd', []);
      await touches('touchStart', [b, {x: c.x, y: c.y + 5}]);
      for (let d = 10; d <= 80; d += 10) await touches('touchMove', [{x: b.x - d, y: b.y - d}, {x: c.x + d, y: c.y + d}]);
      await touches('touchEnd', []);
    }
    const still = await page.evaluate(() => [scrollX, scrollY, visualViewport.scale, visualViewport.offsetLeft, visualViewport.offsetTop,
                                              Number(document.body.dataset.taken), location.hash]);
    t.assert.deepEqual(still, [0, 0, 1, 0, 0, before + 3, ''], 'a swipe or pinch moved the page or typed');
    await web.settled(page);

    // An arrow held down repeats until it is let go, and the runner follows the keys it made.
    const session = async () => page.evaluate(() => tintora.FS.readFile('/session.script', {encoding: 'utf8'}));
    const rights = async () => (await session()).split(/\s+/).filter((k) => k === 'Right').length;
    const right = await centre('[aria-label="Right"]'), held = await rights();
    await touches('touchStart', [right]);
    await page.waitForFunction((n) => Number(document.body.dataset.read) >= n, {}, before + 3 + 4);
    await touches('touchEnd', []);
    await web.settled(page);
    t.assert.ok(await rights() >= held + 4, 'a held arrow repeats');
    const moved = runner(await session());
    web.samescreen(await web.canvas(page), moved.screen, 'the canvas after a held arrow');

    // The panel opens over the page, takes the focus, and gives it back to the keypad.
    await (await page.$('aria/Panel[role="button"]')).tap();
    const panel = await page.evaluate(() => {
      const r = $('side').getBoundingClientRect();
      return [document.activeElement.id, r.width > 100 && r.height > 100, $('panel').getAttribute('aria-expanded')];
    });
    t.assert.deepEqual(panel, ['side', true, 'true'], 'the panel opened');
    await (await page.$('aria/Back to the picture[role="button"]')).tap();
    t.assert.deepEqual(await page.evaluate(() => [document.activeElement.id, $('side').getBoundingClientRect().width]),
                       ['panel', 0], 'the panel closed');

    // Taps: toward a point, then on the crosshair (Enter), toward another, on it again (the colour
    // prompt), and a colour: a line drawn by taps.
    const box = await page.$eval('#screen', (e) => { const r = e.getBoundingClientRect(); return {x: r.x, y: r.y, w: r.width, h: r.height}; });
    const tap = async (px, py) => {
      await page.touchscreen.tap(box.x + (px + 0.5) * box.w / 640, box.y + (py + 0.5) * box.h / 350);
      await web.settled(page);
    };
    let state = moved.state;
    for (const [px, py] of [[120, 300], [], [533, 47], []]) {
      const want = px === undefined ? state : {row: nearest(state.row, state.t, -315, 315, px, screenx),
                                                column: nearest(state.column, state.t, -215, 220, py, screeny)};
      if (px === undefined) await tap(screenx(state.row), screeny(state.column));
      else await tap(px, py);
      const now = runner(await session());
      t.assert.deepEqual([now.state.row, now.state.column], [want.row, want.column], `the crosshair after a tap at ${px}, ${py}`);
      web.samescreen(await web.canvas(page), now.screen, `the canvas after a tap at ${px}, ${py}`);
      t.assert.equal(await page.$eval('#said', (p) => p.textContent), now.row0, `the live region after a tap at ${px}, ${py}`);
      state = now.state;
    }
    await (await page.$('#keypad button[aria-label^="Colour 12,"]')).tap();
    await web.settled(page);
    const script = await session();
    t.assert.deepEqual(script.replace(/#.*/g, '').trim().split(/\s+/).slice(-3), ['1', '2', 'Enter'], 'the colour typed');
    const last = runner(script);
    web.samescreen(await web.canvas(page), last.screen, 'the touch session replayed by the runner');
    t.assert.equal(await page.$eval('#said', (p) => p.textContent), last.row0);
    t.assert.deepEqual(problems, []);
  });
}
