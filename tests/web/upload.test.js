// Files in: dropped anywhere on the page or uploaded, a picture arrives as it is and a photo as the
// picture or block tintora-convert makes of it, byte for byte, and the program opens both; a name
// the program could never open is refused with its reason and the rule, and a damaged or huge file
// as tintora-convert refuses it, with the page going on.
'use strict';
const test = require('node:test');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const web = require('./browser.js');

const photo = '/usr/share/doc/labelme-examples/examples/bbox_detection/data_annotated/2011_000003.jpg';
const rule = 'Tintora opens files named with 1 to 8 letters or digits, then .pcs, .cat or .pdf, and tintora.cnf.';
const listed = (page) => page.$$eval('#files li[data-name]', (items) => items.map((i) => i.dataset.name));

// Drags files ({name, bytes} or {name, zeros: size}) from elsewhere and drops them on the screen, as
// Chromium's input does for a user (Firefox, without its DevTools protocol, gets the page's drop
// event); waits for the page's word on them and returns it, and whether the page stayed where it was
// and kept the browser from opening the files in its place.
// The program is past its title and waits for a key, when the page may put files under it.
async function drop(page, files) {
  const dir = web.tempdir('drop');
  for (const f of files) fs.writeFileSync(path.join(dir, f.name), f.bytes ?? Buffer.alloc(f.zeros));
  const at = await page.url();
  await page.evaluate(() => {
    document.getElementById('note').textContent = '';
    // Last on the way up: whether the page kept the browser from its own way with the drag.
    window.prevented = {};
    for (const type of ['dragover', 'drop']) window.addEventListener(type, (e) => { window.prevented[type] = e.defaultPrevented; }, {once: true});
  });
  if (web.firefox) {
    await page.evaluate((files) => {
      const transfer = new DataTransfer();
      for (const f of files) transfer.items.add(new File([Uint8Array.from(atob(f.base64), (c) => c.charCodeAt(0))], f.name));
      for (const type of ['dragenter', 'dragover', 'drop'])
        document.getElementById('screen').dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, files.map((f) => ({name: f.name, base64: (f.bytes ?? Buffer.alloc(f.zeros)).toString('base64')})));
  } else {
    const box = await (await page.$('#screen')).boundingBox();
    const data = {items: [], files: files.map((f) => path.join(dir, f.name)), dragOperationsMask: 1};
    const cdp = await page.createCDPSession();
    for (const type of ['dragEnter', 'dragOver', 'drop'])
      await cdp.send('Input.dispatchDragEvent', {type, x: box.x + box.width / 2, y: box.y + box.height / 2, data});
    await cdp.detach();
  }
  await page.waitForFunction(() => document.getElementById('note').textContent !== '', {timeout: 60000});
  fs.rmSync(dir, {recursive: true, force: true});
  const stayed = page.url() === at && await page.evaluate(() => document.body.dataset.state === 'waiting' &&
                                                                window.prevented.dragover && window.prevented.drop);
  return {kept: stayed, said: await page.$eval('#note', (n) => n.textContent)};
}

// tintora-convert on the bytes under the name, with options: its file, or its message without the
// program's and the file's names.
function convert(name, bytes, out, options = []) {
  const dir = web.tempdir('convert');
  if (bytes.zeros) fs.writeFileSync(path.join(dir, name), Buffer.alloc(bytes.zeros));
  else fs.writeFileSync(path.join(dir, name), bytes);
  const r = spawnSync(process.env.CONVERT, [...options, name, out], {cwd: dir, encoding: 'latin1'});
  const made = fs.existsSync(path.join(dir, out)) ? fs.readFileSync(path.join(dir, out)) : null;
  fs.rmSync(dir, {recursive: true, force: true});
  return r.status === 0 ? made : r.stderr.replace(`tintora-convert: ${name}: `, '').trimEnd();
}

// A PNG of w x h from rows of RGB bytes that row(y) gives.
function png(w, h, row) {
  const crcs = Array.from({length: 256}, (_, n) => { let c = n; for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1; return c >>> 0; });
  const crc = (b) => { let c = 0xFFFFFFFF; for (const x of b) c = crcs[(c ^ x) & 0xFF] ^ (c >>> 8); return (c ^ 0xFFFFFFFF) >>> 0; };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const head = Buffer.alloc(13);
  head.writeUInt32BE(w, 0);
  head.writeUInt32BE(h, 4);
  head[8] = 8;
  head[9] = 2;
  const raw = Buffer.concat(Array.from({length: h}, (_, y) => Buffer.concat([Buffer.from([0]), row(y)])));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', head),
                        chunk('IDAT', zlib.deflateSync(raw, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
}

test('a dropped picture and a dropped photo arrive as files the program opens', async (t) => {
  const {page, problems} = await web.open(t);
  await web.type(page, 'Space');
  const castle = fs.readFileSync(path.join(web.replay('Space Enter Right*9 Up*4 Enter "14" Enter F5 "castle" Enter').dir, 'castle.pcs'));
  const jpeg = fs.readFileSync(photo);
  t.assert.deepEqual(await drop(page, [{name: 'castle.pcs', bytes: castle}]), {kept: true, said: 'Uploaded castle.pcs.'});

  await page.select('#sizing', 'fit');
  await page.select('#dither', 'diffuse');
  t.assert.deepEqual(await drop(page, [{name: 'bridge.jpg', bytes: jpeg}]), {kept: true, said: 'bridge.pcs made from bridge.jpg.'});
  const bridge = convert('bridge.jpg', jpeg, 'bridge.pcs', ['--fit', '--dither', 'diffuse']);
  const got = Buffer.from(await page.evaluate(() => [...tintora.FS.readFile('/tintora/bridge.pcs')]));
  web.samebytes(got, bridge, 'bridge.pcs made in the page, against tintora-convert --fit --dither diffuse');

  await page.select('#into', 'cat');
  await page.select('#sizing', 'automatic');
  await page.select('#dither', 'ordered');
  const said = (await drop(page, [{name: 'stamp.jpg', bytes: jpeg}])).said;
  const stamp = convert('stamp.jpg', jpeg, 'stamp.cat', ['--dither', 'ordered']);
  t.assert.match(said, /^stamp\.cat made from stamp\.jpg/);
  web.samebytes(Buffer.from(await page.evaluate(() => [...tintora.FS.readFile('/tintora/stamp.cat')])), stamp,
                'stamp.cat made in the page, against tintora-convert --dither ordered');
  t.assert.deepEqual(await listed(page), ['bridge.pcs', 'castle.pcs', 'stamp.cat']);

  const keys = 'F6 "castle" Enter F6 "bridge" Enter F8 Enter "stamp" Enter';
  await web.type(page, keys);
  const run = web.replay('Space ' + keys, {'castle.pcs': castle, 'bridge.pcs': bridge, 'stamp.cat': stamp});
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(run.screen)), 'the picture, the photo and the block loaded');
  t.assert.deepEqual(problems, []);
});

test('names the program could never open, and damaged or huge files, are refused with the reason', async (t) => {
  const {page, problems} = await web.open(t);
  await web.type(page, 'Space');
  const some = png(300, 200, (y) => Buffer.from(Array.from({length: 900}, (_, i) => (i * 7 + y * 13) & 0xFF)));
  const bomb = png(16384, 16384, () => Buffer.alloc(16384 * 3));
  const names = [
    ['x.exe', 'Tintora opens no .exe files'],
    ['noext', 'it has no extension'],
    ['a b.pcs', 'its name has a space, and only letters and digits can be typed'],
    ['my-pic.cat', 'its name has the character -, and only letters and digits can be typed'],
    ['abcdefghi.pcs', 'its name has 9 characters, and at most 8 can be typed'],
    ['.pcs', 'it has no name before .pcs'],
    ['CON.pcs', 'CON is the name of a DOS device, never of a file'],
    ['lpt1.pdf', 'lpt1 is the name of a DOS device, never of a file'],
    ['tintora.cnf.txt', 'Tintora opens no .txt files'],
    ['2011_000003.jpg', 'it would become 2011_000003.pcs, but its name has the character _, and only letters and digits can be typed'],
  ];
  for (const [name, why] of names) {
    const {kept, said} = await drop(page, [{name, bytes: Buffer.from('x')}]);
    t.assert.equal(kept, true);
    t.assert.equal(said, `${name} is not taken: ${why}.\n${rule}`, name);
  }
  const files = [
    ['huge.png', {zeros: 50 << 20}],
    ['bomb.png', bomb],
    ['cut.png', some.subarray(0, some.length >> 1)],
    ['cut.jpg', fs.readFileSync(photo).subarray(0, 20000)],
    ['text.gif', Buffer.from('GIF89a but no more')],
    ['short.pcs', Buffer.from([1, 0, 20, 0])],
    ['noend.cat', Buffer.from([5, 0, 1, 0, 2, 0, 12])],
  ];
  for (const [name, bytes] of files) {
    const why = convert(name, bytes, name.endsWith('.pcs') || name.endsWith('.cat') ? 'out.png' : 'out.pcs');
    t.assert.equal(typeof why, 'string', `tintora-convert refuses ${name}`);
    const {said} = await drop(page, [bytes.zeros ? {name, zeros: bytes.zeros} : {name, bytes}]);
    t.assert.equal(said, `${name} is not taken: ${why}.`, name);
  }
  t.assert.deepEqual(await listed(page), [], 'nothing was taken');
  // The page goes on: the program draws and saves.
  const keys = 'Enter Right*9 Up*4 Enter "14" Enter F5 "after" Enter';
  await web.type(page, keys);
  web.samescreen(await web.canvas(page), web.pngrgb(web.decodepng(web.replay('Space ' + keys).screen)), 'the screen after the refusals');
  t.assert.deepEqual(await listed(page), ['after.pcs']);
  t.assert.deepEqual(problems, []);
});
