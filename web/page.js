// The page around Tintora's screen: keys in, the screen out, the file list of the program's folder
// (kept by folder.js), the session's journal kept in the browser's storage and the last session
// brought back, screenshots and the session script; printouts are printouts.js's. The program itself (tintora.js and its
// .wasm) calls the hooks in `page` below whenever it shows, waits, prints or journals.
'use strict';

const $ = (id) => document.getElementById(id);
const screen = $('screen');              // the screen as shown: scaled as the window scales it
const context = screen.getContext('2d');
// The screen as the program drew it, 640 x 350, unseen: in memory rather than on the GPU, as it is
// read back (a screenshot, the tests) more than it is shown.
const ega = $('ega').getContext('2d', {willReadFrequently: true});
let tintora = null;   // the running module, from its first hook on
let wake = null;      // ends the pause the program is in, when a key may end it
let keyed = false;    // the program takes keys: it runs (not loading, asking or ended)
const full = (e) => e?.name === 'QuotaExceededError' || /quota/i.test(String(e?.message ?? e));
let taken = 0;        // keys the program was given; data-read on the page is how many it had read
                      // when it last waited, so "read equals taken" tells anyone it has caught up

function say(text) { $('note').textContent = text; }

// Calls the module's function name at once with args (strings go on its stack) and returns what it
// returns. Emscripten's ccall hands back a promise instead while the program is paused, as it is
// between keys. The names of keys, which come again and again, are put into the module's memory once.
const keynames = new Map();
function call(name, ...args) {
  const stack = tintora.stackSave();
  try {
    return tintora['_' + name](...args.map((a) => {
      if (typeof a !== 'string') return a;
      const kept = keynames.get(a);
      if (kept) return kept;
      const size = tintora.lengthBytesUTF8(a) + 1;
      const at = name === 'web_key' && keynames.size < 1024 ? tintora._malloc(size) : tintora.stackAlloc(size);
      tintora.stringToUTF8(a, at, size);
      if (name === 'web_key' && keynames.size < 1024) keynames.set(a, at);
      return at;
    }));
  } finally {
    tintora.stackRestore(stack);
  }
}

// --- The journal -------------------------------------------------------------------------------------
// The session's journal (journal/store.h) is kept as the window keeps its own in a file, in a database
// of its own rather than the folder's: each tab keeps its own journal, whatever folder the files are in.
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
  const now = !journals.db || journals.why ? 'none' : journals.soon || journals.pending || journals.writing ? 'storing' : 'stored';
  if (document.body.dataset.journal !== now) document.body.dataset.journal = now;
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
    journals.why = (full(e) ? 'the browser\'s storage for this page is full, so it keeps no more of the journal'
                            : 'the browser did not keep the journal (' + (e?.message || e) + ')') + '; the session goes on without it';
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
  // The journal back to its first size characters (all of them ASCII), with what was taken and not
  // yet written: the program's end taken back at Esc y. In order with the writes before and after.
  cut(size) {
    if (journals.why) return false;
    const {db, name} = journals, seq = journals.seq++, before = journals.pending;
    journals.pending = '';
    journals.chain = journals.chain.then(async () => {
      const chunks = await result(db.transaction('chunks').objectStore('chunks').getAll(chunksof(name)));
      const text = (chunks.map((c) => String(c.text)).join('') + before).slice(0, size);
      const tx = db.transaction(['sessions', 'chunks'], 'readwrite', {durability: 'strict'});
      tx.objectStore('chunks').delete(chunksof(name));
      tx.objectStore('chunks').add({name, seq, text});
      tx.objectStore('sessions').put({name, time: Date.now()});
      return committed(tx);
    }).catch((e) => {
      journals.why = 'the browser did not keep the journal (' + (e?.message || e) + '); the session goes on without it';
    }).then(journalstate);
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
  listprintouts();
}

async function changed() {
  tintora._web_changed();
  await keep();
  listfiles();
}

async function remove(name) {
  if (!confirm('Remove ' + name + ' from ' + (disk.store?.what ?? 'the page') + '?')) return;
  tintora.FS.unlink(folder + '/' + name);
  await changed();
  say(name + ' removed.');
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
// Shows a question box until it is answered: 1 when the answer was its button of value yes, else 0.
function question(box, yes) {
  return new Promise((answer) => {
    box.addEventListener('close', () => {
      screen.focus();
      answer(box.returnValue === yes ? 1 : 0);
    }, {once: true});
    box.returnValue = '';
    box.showModal();
  });
}

const page = {
  journal,

  say(text) {
    text = text.charAt(0).toUpperCase() + text.slice(1);
    say(/[.!?]$/.test(text) ? text : text + '.');
  },

  // The question whether to bring back the last session, in a modal dialog that the keyboard and
  // screen readers reach: Yes has the focus, Esc answers No. Resolves to 1 for Yes.
  ask: () => question($('recover'), 'yes'),

  // Esc y with changes not saved, as the window asks: 1 to quit, 0 to keep drawing (Enter and Esc
  // keep drawing, the safe answer).
  async quit(lost) {
    $('quit-text').textContent = lost + ' Quit Tintora and lose it?';
    const quits = await question($('quit'), 'quit');
    // Keys typed as soon as the program is kept are its own, though it goes on a moment later.
    if (!quits) keyed = true;
    return quits;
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
    if (!disk.changed.size) return;
    await keep();
    listfiles();
  },

  // data-state says the program runs from its first key wait on as "waiting", with data-read the keys
  // it had read when it last waited: going on after a key changes neither, so that a key costs the
  // page's style no more than data-read.
  state(state) {
    const body = document.body.dataset;
    const starting = !['running', 'waiting'].includes(body.state);
    keyed = state === 'running' || state === 'waiting';
    if (state !== 'running' || starting) body.state = state;
    if (starting) {
      touch.started();
      resized();
    }
    if (state === 'waiting') {
      touch.shown();
      body.read = taken;
    }
    if (state === 'waiting' || state === 'ended') waitingnow();
  },

  fullscreen,

  // The card of every key, as the window's Shift+F1 card: any key or click closes it, and the program
  // sees none of it.
  keycard() {
    const card = $('keycard');
    if (card.open) return;
    $('keylist').textContent = tintora.UTF8ToString(tintora._web_keycard());
    card.showModal();
  },

  async png(name, pixels, facts) { download(name, await pngfile(pixels, facts)); },

  printout: (printer) => printouts.dumped(printer),
  printpage: (dots, facts) => printouts.page(dots, facts),
};

// A key costs the page little, as a burst of them (a key held down, a paste of keys) comes in one
// task after another: data-taken is written once a task, not once a key.
const keycard = $('keycard'), sheets = $('sheets');
let counting = false;
function counted() {
  counting = false;
  document.body.dataset.taken = taken;
}

function keydown(e) {
  if (keycard.open) {
    if (!['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'NumLock', 'AltGraph'].includes(e.key)) keycard.close();
    e.preventDefault();
    return;
  }
  // The printouts' view takes the keys a page takes (Esc closes it); the keypad's own keys are its.
  if (!tintora || !keyed || sheets.open || touch.own(e)) return;
  const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) | (e.repeat ? 16 : 0);
  if (!give(e.code, e.key, mods)) return;
  e.preventDefault();
  e.stopPropagation();
}

// A key for the program, named as the browser names it; false when it is none of the program's.
function give(code, key, mods = 0) {
  if (!call('web_key', code, key, mods)) return false;
  gave();
  return true;
}

// The program was given keys (a key press, a key of the keypad, a tap): it may wake.
function gave() {
  taken++;
  if (!counting) {
    counting = true;
    queueMicrotask(counted);
  }
  if (wake) wake();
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
$('keys').addEventListener('click', () => { if (tintora) page.keycard(); });
$('keycard').addEventListener('click', () => $('keycard').close());
$('keycard').addEventListener('close', () => screen.focus());
// Leaving the page asks first only when it would lose changes to the picture, as closing the window does.
window.addEventListener('beforeunload', (e) => {
  if (!['running', 'waiting'].includes(document.body.dataset.state) || !tintora._web_unsaved()) return;
  e.preventDefault();
  e.returnValue = '';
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
