// The page around Tintora's screen: keys in, the screen out, the program's folder kept in the
// browser's storage with its file list, the session's journal kept there too and the last session
// brought back, printouts, screenshots and the session script. The program itself (tintora.js and its
// .wasm) calls the hooks in `page` below whenever it shows, waits, prints or journals.
'use strict';

const folder = '/tintora';  // the program's current directory, kept in IndexedDB
const $ = (id) => document.getElementById(id);
const screen = $('screen');              // the screen as shown: scaled as the window scales it
const context = screen.getContext('2d');
const ega = $('ega').getContext('2d');    // the screen as the program drew it, 640 x 350, unseen
let tintora = null;   // the running module, from its first hook on
let wake = null;      // ends the pause the program is in, when a key may end it
let dirty = false;    // the folder changed since it was last written back
let storing = Promise.resolve();
let printout = null;  // the printout whose pages are arriving
let printouts = 0;
let taken = 0;        // keys the program was given; data-read on the page is how many it had read
                      // when it last waited, so "read equals taken" tells anyone it has caught up

function say(text) { $('note').textContent = text; }

// --- The journal -------------------------------------------------------------------------------------
// The session's journal (journal/store.h) is kept as the window keeps its own in a file, in a database
// of its own rather than the folder's, whose write-back from one tab would delete what another wrote.
// A tab's journal is a run of chunks keyed by [name, seq], each added in a transaction of its own
// behind the program's back (what the program hands over meanwhile goes in the next), with the time
// of the latest in `sessions`. The tab holds a Web Lock named after its journal for its life, so a
// journal whose lock nobody holds was left by a tab that was closed, reloaded or crashed. The newest
// of those is claimed and read before the program starts, as the program asks for it synchronously.
const journals = {
  db: null,          // the database, once open
  name: '',          // this tab's journal
  found: null,       // the newest journal nobody held at the start: {name, text, release}
  why: '',           // why this tab keeps no journal, or stopped keeping it
  soon: false,       // the program has text for the journal, to be taken once it lets the page run
  pending: '',       // text taken and not yet written
  writing: false,    // a transaction is under way
  seq: 0,            // the next chunk's number
  chain: Promise.resolve(),  // the database's work, in order
};
const lockname = (name) => 'tintora-journal ' + name;
const chunksof = (name) => IDBKeyRange.bound([name, -Infinity], [name, Infinity]);

function result(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function committed(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
  });
}

// Resolves to the function that releases the lock once it is held, or to null when options.ifAvailable
// and another holds it.
function hold(name, options = {}) {
  return new Promise((granted) => {
    navigator.locks.request(name, options, (lock) => lock ? new Promise((release) => granted(release)) : granted(null))
        .catch(() => granted(null));
  });
}

// What data-journal on the page says: "stored" when all the program handed over is in the database.
function journalstate() {
  document.body.dataset.journal = !journals.db || journals.why ? 'none' :
                                  journals.soon || journals.pending || journals.writing ? 'storing' : 'stored';
}

function erase(name) {
  journals.chain = journals.chain.then(() => {
    const tx = journals.db.transaction(['sessions', 'chunks'], 'readwrite');
    tx.objectStore('chunks').delete(chunksof(name));
    tx.objectStore('sessions').delete(name);
    return committed(tx);
  }).catch(() => {});  // a journal left behind goes at a later start
  return journals.chain;
}

function writejournal() {
  if (journals.writing || !journals.pending) return;
  const {db, name} = journals, seq = journals.seq++, text = journals.pending;
  journals.pending = '';
  journals.writing = true;
  journals.chain = journals.chain.then(() => {
    const tx = db.transaction(['sessions', 'chunks'], 'readwrite', {durability: 'strict'});
    tx.objectStore('chunks').add({name, seq, text});
    tx.objectStore('sessions').put({name, time: Date.now()});
    return committed(tx);
  }).catch((e) => {
    journals.why = 'the browser did not keep the journal (' + (e?.message || e) + '); the session goes on without it';
    journals.pending = '';
  }).then(() => {
    journals.writing = false;
    writejournal();
    journalstate();
  });
}

// Before the program starts: this tab's own journal and lock, and the newest journal of another that
// nobody holds, claimed with its lock so that no other tab brings it back as well.
async function findjournals(module) {
  module.addRunDependency('journal');
  try {
    if (!window.indexedDB) throw new Error('it offers no IndexedDB');
    if (!navigator.locks) throw new Error('it offers no Web Locks');
    const opening = indexedDB.open('tintora-journals', 1);
    opening.onupgradeneeded = () => {
      opening.result.createObjectStore('sessions', {keyPath: 'name'});
      opening.result.createObjectStore('chunks', {keyPath: ['name', 'seq']});
    };
    const db = await result(opening);
    const name = 'session-' + new Date().toISOString().replace(/\D/g, '').slice(0, 14) + '-' +
                 Math.random().toString(36).slice(2, 10);
    if (!await hold(lockname(name))) throw new Error('its Web Locks refused one');
    Object.assign(journals, {db, name});
    const sessions = await result(db.transaction('sessions').objectStore('sessions').getAll());
    const held = new Set((await navigator.locks.query()).held.map((l) => l.name));
    for (const s of sessions.sort((a, b) => b.time - a.time)) {
      if (held.has(lockname(s.name))) continue;
      const release = await hold(lockname(s.name), {ifAvailable: true});
      if (!release) continue;
      const chunks = await result(db.transaction('chunks').objectStore('chunks').getAll(chunksof(s.name)));
      journals.found = {name: s.name, text: chunks.map((c) => String(c.text)).join(''), release};
      break;
    }
  } catch (e) {
    journals.why = 'the browser keeps no journal for this page (' + (e?.message || e) +
                   '); the session goes on without one';
  }
  journalstate();
  module.removeRunDependency('journal');
}

// What the program's journal store (web/store.cpp) calls; the answers are synchronous.
const journal = {
  open() {
    journalstate();
    return !journals.why;
  },
  soon() {
    if (journals.why) return false;
    if (!journals.soon) {
      journals.soon = true;
      queueMicrotask(() => {  // runs once the program has let the page run
        journals.soon = false;
        const text = tintora.UTF8ToString(tintora._web_unsent());
        if (!journals.why) journals.pending += text;
        writejournal();
        journalstate();
      });
    }
    journalstate();
    return true;
  },
  finish() {  // the program ended cleanly: its journal goes
    journals.pending = '';
    journals.why = 'the session has ended';
    erase(journals.name).then(journalstate);
  },
  newest: () => journals.found?.name ?? '',
  read: (name) => journals.found?.name === name ? journals.found.text : null,
  why: () => journals.why,
  // After what the program handed over before it (a session brought back is first written whole
  // into this tab's journal): the database does its work in order, and the taking comes first.
  remove(name) {
    const found = journals.found;
    if (found?.name === name) journals.found = null;
    queueMicrotask(() => erase(name).then(() => found?.release()));
  },
};

function download(name, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// Writing back: one write at a time, in order, each when the folder changed.
function store() {
  storing = storing.then(() => new Promise((done) => {
    tintora.FS.syncfs(false, (error) => {
      if (error) say('The browser did not keep the files: ' + error);
      done();
    });
  }));
  return storing;
}

// Every change to the folder, whoever makes it, passes through these calls of the file system.
function watch(FS) {
  const inside = (path) => (path.startsWith('/') ? path : FS.cwd() + '/' + path).startsWith(folder + '/');
  const wrap = (name, changes) => {
    const call = FS[name];
    FS[name] = function (...args) {
      const result = call.apply(this, args);
      if (changes(args, result)) dirty = true;
      return result;
    };
  };
  wrap('open', (args, stream) => (stream.flags & 3) !== 0 && inside(stream.path));  // opened for writing
  wrap('write', ([stream]) => inside(stream.path || ''));
  wrap('rename', ([from, to]) => inside(from) || inside(to));
  wrap('unlink', ([path]) => inside(path));
  wrap('truncate', ([path]) => inside(typeof path === 'string' ? path : FS.getPath(path)));  // a name or a node
  wrap('ftruncate', ([fd]) => inside(FS.getStream(fd)?.path || ''));
}

function names() {
  const FS = tintora.FS;
  return FS.readdir(folder).filter((n) => n !== '.' && n !== '..' && FS.isFile(FS.stat(folder + '/' + n).mode))
      .sort((a, b) => a.toLowerCase() < b.toLowerCase() ? -1 : a.toLowerCase() > b.toLowerCase() ? 1 : 0);
}

function button(text, action) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  b.addEventListener('click', () => { action(); screen.focus(); });
  return b;
}

function listfiles() {
  const FS = tintora.FS;
  const list = $('files');
  list.replaceChildren();
  for (const name of names()) {
    const item = document.createElement('li');
    const label = document.createElement('span');
    label.className = 'name';
    label.textContent = label.title = name;
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = FS.stat(folder + '/' + name).size.toLocaleString('en') + ' bytes';
    item.append(label, size,
        button('Download', () => download(name, new Blob([FS.readFile(folder + '/' + name)]))),
        button('Remove', () => remove(name)));
    item.dataset.name = name;
    list.append(item);
  }
  if (!list.children.length) list.append(Object.assign(document.createElement('li'), {textContent: 'No files yet.'}));
}

async function changed() {
  tintora._web_changed();
  if (dirty) {
    dirty = false;
    await store();
  }
  listfiles();
}

async function remove(name) {
  if (!confirm('Remove ' + name + ' from the browser\'s storage?')) return;
  tintora.FS.unlink(folder + '/' + name);
  await changed();
  say(name + ' removed.');
}

// A file of the user's goes in under its own name; one of the same name in another case is the one
// it replaces, as on a DOS disk, where CASTLE.PCS and castle.pcs are one file.
async function upload(files) {
  const FS = tintora.FS;
  const done = [];
  for (const file of files) {
    const name = file.name;
    if (!name || name === '.' || name === '..' || /[\/\0]/.test(name)) continue;
    const bytes = new Uint8Array(await file.arrayBuffer());
    for (const old of names())
      if (old !== name && old.toLowerCase() === name.toLowerCase()) FS.unlink(folder + '/' + old);
    FS.writeFile(folder + '/' + name, bytes);
    done.push(name);
  }
  await changed();
  say(done.length ? 'Uploaded ' + done.join(', ') + '.' : 'Nothing uploaded.');
}

function fullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else $('monitor').requestFullscreen().catch((e) => say('Full screen is not available: ' + e.message));
}

function session() {
  const path = tintora.UTF8ToString(tintora._web_session());
  download('tintora-session.script', new Blob([tintora.FS.readFile(path)], {type: 'text/plain'}));
}

// The hooks the program calls.
const page = {
  journal,

  say(text) {
    text = text.charAt(0).toUpperCase() + text.slice(1);
    say(/[.!?]$/.test(text) ? text : text + '.');
  },

  // The question whether to bring back the last session, in a modal dialog that the keyboard and
  // screen readers reach: Yes has the focus, Esc answers No. Resolves to 1 for Yes.
  ask() {
    const box = $('recover');
    return new Promise((answer) => {
      box.addEventListener('close', () => {
        screen.focus();
        answer(box.returnValue === 'yes' ? 1 : 0);
      }, {once: true});
      box.returnValue = '';
      box.showModal();
    });
  },

  // The rows of each that changed: of the screen from row top, w pixels a row, and of the canvas
  // (vw x vh) from row vtop. A new size clears the canvas, and then every row of it comes.
  show(rgba, w, top, view, vw, vh, vtop) {
    if (rgba.length) ega.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, rgba.length / 4 / w), 0, top);
    if (screen.width !== vw || screen.height !== vh) Object.assign(screen, {width: vw, height: vh});
    if (view.length) context.putImageData(new ImageData(new Uint8ClampedArray(view), vw, view.length / 4 / vw), 0, vtop);
    touch.shown();
    document.body.dataset.shown = 'yes';
  },

  pause(ms, keyends) {
    return new Promise((resolve) => {
      let timer = null;
      const done = () => {
        clearTimeout(timer);
        if (wake === done) wake = null;
        resolve();
      };
      if (keyends) wake = done;
      if (ms >= 0) timer = setTimeout(done, ms);
    });
  },

  async store() {
    if (!dirty) return;
    dirty = false;
    await store();
    listfiles();
  },

  state(state) {
    const starting = !['running', 'waiting'].includes(document.body.dataset.state);
    document.body.dataset.state = state;
    if (starting) {
      touch.started();
      resized();
    }
    if (state === 'waiting') {
      touch.shown();
      document.body.dataset.read = taken;
    }
  },

  fullscreen,

  async png(name, pixels, facts) { download(name, await pngfile(pixels, facts)); },

  printout(printer, bytes) {
    const n = ++printouts;
    const stem = 'lpt' + (printer + 1) + '-printout-' + n;
    const box = document.createElement('figure');
    box.className = 'printout';
    const caption = document.createElement('figcaption');
    caption.textContent = 'Printout ' + n + ' on printer ' + (printer + 1) + ', ' + bytes.length.toLocaleString('en') +
                          ' bytes ';
    caption.append(button('Download the bytes', () => download(stem + '.prn', new Blob([bytes]))));
    box.append(caption);
    const list = $('printouts');
    list.querySelector('.none')?.remove();
    list.querySelector('h2').after(box);
    for (const old of [...list.querySelectorAll('.printout')].slice(3)) old.remove();  // each page is large
    printout = {box, stem, pages: 0};
  },

  printpage(dots, facts) {
    const [w, h] = facts;
    const n = ++printout.pages;
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    canvas.className = 'paper';
    const image = new ImageData(w, h);
    for (let i = 0; i < dots.length; i++) {
      const v = dots[i] ? 0 : 255;
      image.data[i * 4] = image.data[i * 4 + 1] = image.data[i * 4 + 2] = v;
      image.data[i * 4 + 3] = 255;
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
    const name = printout.stem + '-page-' + n + '.png';
    const indexes = dots.map((d) => d ? 1 : 0);
    printout.box.append(canvas, button('Download page ' + n + ' (PNG)', async () => download(name, await pngfile(indexes, facts))));
  },
};

function keydown(e) {
  if (!tintora || ['loading', 'asking', 'ended'].includes(document.body.dataset.state) || touch.own(e)) return;
  const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) | (e.repeat ? 16 : 0);
  if (!tintora.ccall('web_key', 'boolean', ['string', 'string', 'number'], [e.code, e.key, mods])) return;
  e.preventDefault();
  e.stopPropagation();
  gave();
}

// The program was given keys (a key press, a key of the keypad, a tap): it may wake.
function gave() {
  document.body.dataset.taken = ++taken;
  if (wake) wake();
}

// The folder comes from storage before the program starts.
function mount(module) {
  tintora = module;
  const FS = module.FS;
  FS.mkdir(folder);
  FS.mount(FS.filesystems.IDBFS, {}, folder);
  module.addRunDependency('storage');
  FS.syncfs(true, (error) => {
    if (error) say('The browser keeps no files for this page (' + error + '): they last until it is closed.');
    FS.chdir(folder);
    watch(FS);
    listfiles();
    module.removeRunDependency('storage');
  });
}

// The canvas holds one pixel for each of the device's under its box, so the browser shows it as the
// module scaled it, with no scaling of its own.
function resized() {
  if (!tintora || !['running', 'waiting'].includes(document.body.dataset.state)) return;
  const box = screen.getBoundingClientRect();
  tintora._web_view(Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio));
}

document.body.dataset.taken = taken;
document.addEventListener('keydown', keydown);
new ResizeObserver(resized).observe(screen);
$('upload').addEventListener('change', async (e) => {
  await upload([...e.target.files]);
  e.target.value = '';
  screen.focus();
});
$('full').addEventListener('click', fullscreen);
$('shot').addEventListener('click', () => { tintora?._web_screenshot(); screen.focus(); });
$('script').addEventListener('click', () => { if (tintora) session(); screen.focus(); });
$('again').addEventListener('click', () => location.reload());
// Leaving the page loses the picture unless it was saved, as closing the window does.
window.addEventListener('beforeunload', (e) => {
  if (['running', 'waiting'].includes(document.body.dataset.state)) e.preventDefault();
});
screen.focus();

Tintora({
  page,
  preRun: [mount, findjournals],
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
}).catch((error) => {
  document.body.dataset.state = 'failed';
  say('Tintora could not start: ' + error);
});
