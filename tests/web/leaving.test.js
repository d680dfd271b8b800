// Leaving the page asks first only when the picture has changes not saved, as closing the window
// does; the tab carries the window's title; Shift+F1 and the Keys button show every key.
'use strict';
const test = require('node:test');
const web = require('./browser.js');

// Each step's keys, after a fresh start, then the tab's title and whether a reload asks first.
const steps = [
  {keys: '', title: 'Tintora', asks: false},  // the title page
  {keys: 'Space', title: 'new picture (x 320 y 175) - Tintora', asks: false},
  {keys: 'Space Enter', title: 'new picture (x 320 y 175) - Tintora', asks: false},  // a point marked is no change
  {keys: 'Space Enter Right*9 Enter 4 Enter', title: '*new picture (x 410 y 175) - Tintora', asks: true},
  {keys: 'Space Enter Right*9 Enter 4 Enter F5 "castle" Enter', title: 'castle.pcs (x 410 y 175) - Tintora', asks: false},
  {keys: 'Space F6 "castle" Enter Down*2', title: 'castle.pcs (x 320 y 189) - Tintora', asks: false},
  {keys: 'Space F6 "castle" Enter Enter Left*4 Enter 9 Enter', title: '*castle.pcs (x 280 y 175) - Tintora', asks: true},
];

test('leaving asks only with changes not saved, under the window\'s title', async (t) => {
  const opened = await web.open(t);
  const {page, problems} = opened;
  const asked = [];
  page.on('dialog', (d) => asked.push(d.type()));
  for (const step of steps) {
    await t.test(step.keys || 'the title page', async () => {
      if (step.keys) await web.type(page, step.keys);
      t.assert.equal(await page.title(), step.title);
      asked.length = 0;
      await page.reload();
      // A tab left with changes not saved is the session the next visit offers to bring back: not here.
      await page.waitForFunction(() => ['running', 'waiting', 'asking'].includes(document.body.dataset.state));
      if (await page.evaluate(() => document.body.dataset.state === 'asking')) await page.click('#recover button[value="no"]');
      await web.started(page);
      t.assert.deepEqual(asked, step.asks ? ['beforeunload'] : [], step.asks ? 'asked first' : 'asked nothing');
    });
  }
  t.assert.deepEqual(problems, []);
});

test('the key card', async (t) => {
  const {page, problems} = await web.open(t);
  await web.type(page, 'Space Right*2');
  const opens = [
    ['Shift+F1', async () => {
      await page.keyboard.down('Shift');
      await page.keyboard.press('F1');
      await page.keyboard.up('Shift');
    }],
    ['the Keys button', () => page.click('#keys')],
  ];
  for (const [how, open] of opens) {
    await open();
    await page.waitForSelector('#keycard[open]');
    const card = await page.$eval('#keylist', (k) => k.textContent);
    // Every key the program reads and every one the page takes for itself.
    for (const key of ['Arrows', 'Home PgUp', 'End PgDn', 'Enter', 'Esc', 'F1  F2', 'F3  F4', 'F5  F6', 'F7  F8',
                       'F9  F10', 's   p', 'F11, Alt+Enter', 'F12, Ctrl+F5', 'Ctrl+Z, Ctrl+Y', 'Shift+F1, Keys',
                       'Leaving the page'])
      t.assert.match(card, new RegExp('^' + key.replace(/[+]/g, '\\+') + ' ', 'm'), `${how}: ${key} on the card`);
    await page.keyboard.press('Enter');  // closes the card and goes no further
    await page.waitForFunction(() => !document.getElementById('keycard').open);
  }
  await web.type(page, 'Right');
  t.assert.equal(await page.title(), 'new picture (x 350 y 175) - Tintora', 'the keys that closed the card went nowhere');
  t.assert.deepEqual(problems, []);
});
