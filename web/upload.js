// Files coming into the program's folder, dropped anywhere on the page or chosen with Upload: each
// checked as tintora-convert checks it (web/convert.cpp), a name the program could never open
// refused with the reason and the rule, and photos and pictures made into a picture or block as
// tintora-convert makes them, the browser decoding the image and the converter doing the rest.
'use strict';

const images = /\.(png|jpe?g|jpe|jfif|gif|bmp|webp)$/i;  // what the browser decodes for the converter

// Calls the converter's side of the module with bytes, or a name: they go into room of its own first.
function withbytes(bytes, call, room = 0) {
  const at = tintora._web_room(room, bytes.length);
  tintora.HEAPU8.set(bytes, at);
  try {
    return call(at);
  } finally {
    tintora._web_room(room, 0);
  }
}
const withname = (name, call) => withbytes(new TextEncoder().encode(name + '\0'), call, 1);
const answer = (at) => tintora.UTF8ToString(at);
const unopenable = (name) => answer(withname(name, (at) => tintora._web_unopenable(at)));

// Why a file is not taken; rule: the reason is its name, and the rule for names is told after.
class refused extends Error {
  constructor(why, rule = false) {
    super(why);
    this.rule = rule;
  }
}

// The colours of an image as the browser decodes it, without colour management, as GdkPixbuf reads
// them for tintora-convert.
async function decode(file) {
  const bitmap = await createImageBitmap(file, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  try {
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height);
  } finally {
    bitmap.close();
  }
}

// What a file becomes in the folder: {name, bytes, told}; throws refused with the reason.
async function arrive(file) {
  const limit = tintora._web_inputlimit();
  if (file.size > limit) throw new refused('is longer than ' + limit + ' bytes');
  const why = unopenable(file.name);
  if (!why) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const damage = answer(withname(file.name, (name) => withbytes(bytes, (at) => tintora._web_checkfile(name, at, bytes.length))));
    if (damage) throw new refused(damage);
    return {name: file.name, bytes, told: 'uploaded'};
  }
  if (!images.test(file.name)) throw new refused(why, true);
  const into = file.name.replace(images, '.' + $('into').value);
  const whyinto = unopenable(into);
  if (whyinto) throw new refused('it would become ' + into + ', but ' + whyinto, true);
  const damage = answer(withbytes(new Uint8Array(await file.arrayBuffer()), (at) => tintora._web_checkimage(at, file.size)));
  if (damage) throw new refused(damage);
  let image;
  try {
    image = await decode(file);
  } catch (e) {
    throw new refused('damaged image (the browser could not decode it' + (e?.message ? ': ' + e.message : '') + ')');
  }
  const sizing = {automatic: 0, fit: 1, crop: 2}[$('sizing').value], dither = {none: 0, ordered: 1, diffuse: 2}[$('dither').value];
  const note = answer(withbytes(image.data, (at) => tintora._web_fromimage(at, image.width, image.height,
                                                                             into.endsWith('.cat') ? 1 : 0, sizing, dither)));
  if (note.startsWith('!')) throw new refused(note.slice(1));
  const bytes = tintora.HEAPU8.slice(tintora._web_made(), tintora._web_made() + tintora._web_madesize());
  return {name: into, bytes, told: 'made from ' + file.name + (note ? ' (' + note + ')' : '')};
}

// Each file goes in under its name, or is refused, with a line for each in the note; one of the same
// name in another case is the one it replaces, as on a DOS disk, where CASTLE.PCS and castle.pcs are
// one file. The page goes on whatever the files hold.
async function upload(files) {
  const came = [], lines = [];
  let rule = false;
  for (const file of files) {
    try {
      came.push(await arrive(file));
    } catch (e) {
      if (!(e instanceof refused)) e = new refused('it could not be read (' + (e?.message || e) + ')');
      lines.push(file.name + ' is not taken: ' + e.message + '.');
      rule ||= e.rule;
    }
  }
  // At once, whatever the program is doing: it holds no file open where it lets the page run but a
  // printer's, and what comes in is never a printer's file.
  const FS = tintora.FS;
  for (const {name, bytes} of came) {
    for (const old of names())
      if (old !== name && old.toLowerCase() === name.toLowerCase()) FS.unlink(path(old));
    FS.writeFile(path(name), bytes);
  }
  await changed();
  const uploaded = came.filter((c) => c.told === 'uploaded').map((c) => c.name);
  const made = came.filter((c) => c.told !== 'uploaded').map((c) => c.name + ' ' + c.told + '.');
  if (uploaded.length) lines.unshift('Uploaded ' + uploaded.join(', ') + '.');
  lines.splice(uploaded.length ? 1 : 0, 0, ...made);
  if (rule) lines.push(tintora.UTF8ToString(tintora._web_rule()) + '.');
  say(lines.length ? lines.join('\n') : 'Nothing uploaded.');
}

// A file dragged over the page never takes the browser away from it: dropped anywhere, it goes in.
for (const type of ['dragenter', 'dragover']) {
  document.addEventListener(type, (e) => {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = tintora ? 'copy' : 'none';
  });
}
document.addEventListener('drop', (e) => {
  e.preventDefault();
  const files = [...(e.dataTransfer?.files || [])];
  if (files.length && tintora) upload(files).then(() => screen.focus());
});
