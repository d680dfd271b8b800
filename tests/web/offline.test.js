// The page as an installed program: it can be installed (its manifest has no errors), starts and
// keeps its files with no network once it was visited and says whether the browser keeps them, and
// announces a new build while the old one runs on and takes it only when asked.
'use strict';
const test = require('node:test');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

const listed = (page) => page.$$eval('#files li[data-name]', (items) => items.map((i) => i.dataset.name));
const filebytes = async (page, name) =>
  Buffer.from(await page.evaluate((name) => [...tintora.FS.readFile('/tintora/' + name)], name));

// The service worker holds this build and serves the page.
async function installed(page) {
  await page.waitForFunction(() => document.body.dataset.offline === 'ready' && navigator.serviceWorker.controller,
                             {timeout: 30000});
}

test('installable, and started offline after one visit', async (t) => {
  const opened = await web.open(t);
  const {page, server, problems} = opened;
  await installed(page);
  // What Chromium makes of the manifest, through its DevTools protocol; Firefox installs no pages.
  const facts = JSON.parse(fs.readFileSync(path.join(web.site, 'manifest.webmanifest'), 'utf8'));
  if (!web.firefox) {
    const client = await page.createCDPSession();
    const manifest = await client.send('Page.getAppManifest');
    t.assert.deepEqual(manifest.errors, [], 'the manifest parses');
    t.assert.deepEqual((await client.send('Page.getInstallabilityErrors')).installabilityErrors, [], 'installable');
    t.assert.deepEqual(JSON.parse(manifest.data), facts);
  }
  t.assert.equal(facts.name, 'Tintora');
  t.assert.deepEqual(facts.file_handlers.map((h) => h.accept), [{'image/x-tintora-picture': ['.pcs']}]);
  for (const icon of facts.icons) {
    const png = web.decodepng(fs.readFileSync(path.join(web.site, icon.src)));
    t.assert.equal(`${png.w}x${png.h}`, icon.sizes, icon.src);
  }

  await page.waitForFunction(() => document.body.dataset.persisted);
  t.assert.match(await page.$eval('#storage', (s) => s.textContent),
                 /^The browser (keeps these files until you remove them|may clear these files when it runs short)/);

  server.down = true;  // as a machine with no network: nothing answers
  if (!web.firefox) await page.setOfflineMode(true);
  await page.reload();
  await web.started(page);
  const keys = 'Space Enter Right*9 Up*4 Enter "14" Enter F5 "castle" Enter';
  await web.type(page, keys);
  await page.waitForSelector('#files li[data-name="castle.pcs"]');
  await page.reload();
  await web.started(page);
  t.assert.deepEqual(await listed(page), ['castle.pcs'], 'the picture saved offline outlived a reload offline');
  const want = fs.readFileSync(path.join(web.replay(keys).dir, 'castle.pcs'));
  web.samebytes(await filebytes(page, 'castle.pcs'), want, 'castle.pcs saved offline');
  t.assert.deepEqual(problems, []);
});

test('a new version announced and taken', async (t) => {
  const {page, server, problems} = await web.open(t);
  await installed(page);
  const first = await page.evaluate(() => caches.keys());
  t.assert.equal(first.length, 1);

  // The next build: the same files, one of them changed, and its own version written in.
  const second = web.tempdir('second');
  t.after(() => fs.rmSync(second, {recursive: true, force: true}));
  fs.cpSync(web.site, second, {recursive: true});
  fs.appendFileSync(path.join(second, 'page.js'), '\ndocument.body.dataset.build = "second";\n');
  execFileSync('cmake', ['-DSITE=' + second, '-DWORKER=' + path.join(web.source, 'web/sw.js'), '-P',
                         path.join(web.source, 'web/version.cmake')]);
  const version = fs.readFileSync(path.join(second, 'sw.js'), 'utf8').match(/const version = '(\w+)'/)[1];
  t.assert.notEqual('tintora-' + version, first[0]);
  server.folder = second;

  // A reload is still the running build, whole, while the new one waits to be taken.
  await page.reload();
  await web.started(page);
  await page.waitForSelector('#update:not([hidden])');
  t.assert.equal(await page.$eval('#update', (u) => u.textContent.trim()), 'A new version is ready: reload');
  t.assert.equal(await page.evaluate(() => document.body.dataset.build), undefined, 'the old build runs on');
  t.assert.doesNotMatch(await page.evaluate(() => fetch('page.js').then((r) => r.text())), /"second"/,
                        'the running build\'s files are its own');

  await Promise.all([page.waitForNavigation(), page.click('#take')]);
  await web.started(page);
  t.assert.equal(await page.evaluate(() => document.body.dataset.build), 'second', 'the new build runs');
  await page.waitForFunction((kept) => caches.keys().then((k) => k.length === 1 && k[0] === kept), {},
                             'tintora-' + version);
  t.assert.equal(await page.$eval('#update', (u) => u.hidden), true);
  t.assert.deepEqual(problems, []);
});

// The installed page hears of the files the desktop hands to it through window.launchQueue, which
// only an installed page's launch fills: its consumer is given them here as the browser would.
test('a picture handed over by the system', async (t) => {
  const {page, problems} = await web.open(t);
  const castle = fs.readFileSync(path.join(web.replay('Space Enter Right*9 Up*4 Enter "14" Enter F5 "castle" Enter').dir,
                                           'castle.pcs'));
  const hand = (name) => page.evaluate(async (name, bytes) => {
    const dir = await navigator.storage.getDirectory();
    const handle = await dir.getFileHandle(name, {create: true});
    const writer = await handle.createWritable();
    await writer.write(new Uint8Array(bytes));
    await writer.close();
    await launched({files: [handle]});
  }, name, [...castle]);

  await web.type(page, 'Space');
  await hand('castle.pcs');
  await web.settled(page);
  t.assert.ok(await page.$('#files li[data-name="castle.pcs"]'), 'the picture is in the folder');
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay('Space F6 "castle" Enter', {'castle.pcs': castle}).screen)),
                 'the picture handed over, loaded');

  // Over changes not saved it only goes into the folder.
  await web.type(page, 'Enter Left*5 Enter 2 Enter');
  const before = await web.canvas(page);
  await hand('other.pcs');
  await page.waitForSelector('#files li[data-name="other.pcs"]');
  t.assert.match(await page.$eval('#note', (n) => n.textContent), /^other\.pcs is in the folder; the picture on the screen has changes not saved/);
  web.samescreen(await web.canvas(page), before, 'the picture on the screen, kept');
  t.assert.deepEqual(problems, []);
});
