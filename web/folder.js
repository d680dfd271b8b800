// The program's folder: its files in the module's memory, where the program reads and writes them, and
// kept file by file either in the browser's storage (a database with a record for each file) or in a
// real folder of the user's (the File System Access API). A save keeps only the files it wrote,
// renamed or removed, never the whole folder, and tells the page's other tabs, which take those files
// in when their program next waits for a key; a tab that opens reads them all.
'use strict';

const folder = '/tintora';  // the program's current directory, in the module's memory
const biggest = 64 << 20;   // a file of a real folder larger than this is not the program's, and stays out
// The files of a real folder that are the program's: pictures, blocks, printer definitions, the
// configuration, printouts and sessions kept as scripts. The folder's other files stay out of memory.
const ours = (name) => /\.(pcs|cat|pdf|prn|script)$/i.test(name) || name.toLowerCase() === 'tintora.cnf';

const disk = {
  db: null,             // the browser's storage: `files` (a record for each file) and `kept` (the folder in use)
  store: null,          // where the files are kept: browser, or realfolder(a directory handle)
  waiting: null,        // a remembered folder that needs the user's leave again before it is used
  changed: new Set(),   // names written, renamed or removed in memory since the files were last kept
  known: new Set(),     // names of files where they are kept, as far as this tab knows
  coming: new Set(),    // names another tab kept, to be read when the program next waits
  quiet: false,         // the page itself is putting files in memory: no change to keep
  channel: null,        // the page's other tabs
  chain: Promise.resolve(),  // keeping, in order
  rest: [],             // what waits for the program to wait for a key
};

const path = (name) => folder + '/' + name;

function inmemory() {
  const FS = tintora.FS;
  return FS.readdir(folder).filter((n) => n !== '.' && n !== '..' && FS.isFile(FS.stat(path(n)).mode));
}

function names() {
  return inmemory().sort((a, b) => a.toLowerCase() < b.toLowerCase() ? -1 : a.toLowerCase() > b.toLowerCase() ? 1 : 0);
}

function present(name) {
  try {
    return tintora.FS.isFile(tintora.FS.stat(path(name)).mode);
  } catch {
    return false;
  }
}

// --- Where the files are kept -------------------------------------------------------------------------
// Each keeps a list of [name, bytes] (bytes null: the file is gone) and resolves to the problems,
// [name, error], of the files it could not keep.
const browser = {
  what: 'the browser\'s storage',
  dir: null,
  async all() {
    const files = await result(disk.db.transaction('files').objectStore('files').getAll());
    return files.map((f) => [f.name, f.bytes]);
  },
  async get(name) {
    const f = await result(disk.db.transaction('files').objectStore('files').get(name));
    return f ? f.bytes : null;
  },
  async keep(entries) {
    const tx = disk.db.transaction('files', 'readwrite', {durability: 'strict'});
    const files = tx.objectStore('files');
    for (const [name, bytes] of entries) bytes ? files.put({name, bytes, time: Date.now()}) : files.delete(name);
    try {
      await committed(tx);
      return [];
    } catch (e) {
      const why = e?.name === 'QuotaExceededError' ? 'the browser\'s storage for this page is full' : e?.message || String(e);
      return entries.map(([name]) => [name, why]);
    }
  },
};

// A real folder. Each file is written through a temporary that replaces it only when it is closed
// whole (createWritable), so a save that fails or is cut short leaves the old file as it was.
function realfolder(dir) {
  const gone = (e) => e?.name === 'NotFoundError';
  const seen = new Map();  // name: the size and time of the file as last read
  const stamp = (file) => file.size + ' ' + file.lastModified;
  return {
    what: 'the folder ' + dir.name,
    dir,
    async all() {
      const files = [];
      seen.clear();
      for await (const [name, handle] of dir.entries()) {
        if (handle.kind !== 'file' || !ours(name)) continue;
        const file = await handle.getFile();
        if (file.size > biggest) continue;
        files.push([name, new Uint8Array(await file.arrayBuffer())]);
        seen.set(name, stamp(file));
      }
      return files;
    },
    // What other programs changed in the folder since it was last read: the files whose size or
    // time changed, and those gone.
    async news() {
      const files = [], now = new Set();
      for await (const [name, handle] of dir.entries()) {
        if (handle.kind !== 'file' || !ours(name)) continue;
        const file = await handle.getFile();
        if (file.size > biggest) continue;
        now.add(name);
        if (seen.get(name) === stamp(file)) continue;
        files.push([name, new Uint8Array(await file.arrayBuffer())]);
        seen.set(name, stamp(file));
      }
      for (const name of [...seen.keys()].filter((n) => !now.has(n))) {
        seen.delete(name);
        files.push([name, null]);
      }
      return files;
    },
    async get(name) {
      try {
        return new Uint8Array(await (await (await dir.getFileHandle(name)).getFile()).arrayBuffer());
      } catch (e) {
        if (gone(e)) return null;
        throw e;
      }
    },
    async keep(entries) {
      const problems = [];
      for (const [name, bytes] of entries) {
        let out = null, made = false;
        try {
          if (!bytes) {
            await dir.removeEntry(name).catch((e) => { if (!gone(e)) throw e; });
            continue;
          }
          const file = await dir.getFileHandle(name).catch((e) => {
            if (!gone(e)) throw e;
            made = true;  // made empty here, and taken away again should the write fail
            return dir.getFileHandle(name, {create: true});
          });
          out = await file.createWritable();
          await out.write(bytes);
          await out.close();
        } catch (e) {
          if (out) await out.abort().catch(() => {});
          if (made) await dir.removeEntry(name).catch(() => {});
          problems.push([name, e?.name === 'QuotaExceededError' ? 'the disk is full' : e?.message || String(e)]);
        }
      }
      return problems;
    },
  };
}

const allowed = async (dir) => await dir.queryPermission({mode: 'readwrite'}) === 'granted';

// --- Keeping and taking in ----------------------------------------------------------------------------
// What the program or the page changed goes where the files are kept: only those files, and of those
// gone only the ones kept there (a save's temporary never reaches the store). Resolves once they are
// kept, as the program waits for it before it says a file was saved.
function keep() {
  if (!disk.changed.size) return disk.chain;
  const entries = [...disk.changed].filter((name) => present(name) || disk.known.has(name))
      .map((name) => [name, present(name) ? tintora.FS.readFile(path(name)) : null]);
  disk.changed.clear();
  if (!entries.length) return disk.chain;
  disk.chain = disk.chain.then(() => keepin(entries)).catch((e) => say('The files were not kept: ' + (e?.message || e)));
  return disk.chain;
}

async function keepin(entries) {
  if (!disk.store) return;  // the browser keeps nothing for this page: the files last while it is open
  const fell = disk.store.dir && !await allowed(disk.store.dir).catch(() => false);
  if (fell) withdrawn();
  const store = disk.store;
  const problems = await store.keep(entries);
  if (problems.length) {
    say(problems.map(([name, why]) => name + ' was not kept in ' + store.what + ' (' + why + ')').join('; ') +
        (!store.dir ? '.' : problems.length > 1 ? '; the files there are as they were.' : '; the file there is as it was.'));
  }
  if (fell) frombrowser();
  const kept = entries.filter(([name]) => !problems.some(([n]) => n === name));
  for (const [name, bytes] of kept) bytes ? disk.known.add(name) : disk.known.delete(name);
  if (kept.length) disk.channel?.postMessage({dir: store.dir, names: kept.map(([name]) => name)});
}

// Another tab kept files where this one keeps them: they are read when the program waits for a key.
async function heard({data}) {
  const dir = disk.store?.dir;
  if (!!data.dir !== !!dir || (dir && !await dir.isSameEntry(data.dir).catch(() => false))) return;
  for (const name of data.names) disk.coming.add(name);
  atrest(takein);
}

async function takein() {
  const store = disk.store, names = [...disk.coming];
  disk.coming.clear();
  const files = await Promise.all(names.map(async (name) => [name, await store.get(name).catch(() => undefined)]));
  if (!resting() || store !== disk.store) {  // a key came meanwhile, or the folder changed: later
    for (const name of names) disk.coming.add(name);
    return atrest(takein);
  }
  put(files.filter(([name, bytes]) => bytes !== undefined && !disk.changed.has(name)));
  tintora._web_changed();
  listfiles();
}

// Coming back to the page, the folder in use is looked at again for what other programs did in it:
// what changed comes into memory once the program waits, unless the program changed it too.
async function lookagain() {
  const store = disk.store;
  if (!store?.news || document.visibilityState !== 'visible') return;
  const files = await store.news().catch(() => []);
  const FS = tintora.FS;
  const equal = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
  const same = (name, bytes) => bytes && present(name) && equal(FS.readFile(path(name)), bytes);
  const fresh = files.filter(([name, bytes]) => !same(name, bytes) && (bytes || present(name)));
  if (!fresh.length) return;
  atrest(() => {
    if (store !== disk.store) return;
    put(fresh.filter(([name]) => !disk.changed.has(name)));
    tintora._web_changed();
    listfiles();
  });
}

// Puts files into memory as the page's own doing (bytes null: the file goes).
function put(files) {
  const FS = tintora.FS;
  disk.quiet = true;
  try {
    for (const [name, bytes] of files) {
      if (bytes) FS.writeFile(path(name), bytes);
      else if (present(name)) FS.unlink(path(name));
    }
    for (const [name, bytes] of files) bytes ? disk.known.add(name) : disk.known.delete(name);
  } finally {
    disk.quiet = false;
  }
}

// The program waits for a key (or has ended): the page may change the files under it.
const resting = () => ['waiting', 'ended'].includes(document.body.dataset.state);

// Runs what must wait until the program next waits for a key; at once when it does.
function atrest(what) {
  if (resting()) return what();
  return new Promise((done) => disk.rest.push(() => done(what())));
}

// The page's state hook tells this when the program waits.
function waitingnow() {
  for (const what of disk.rest.splice(0)) what();
}

// Every change to the folder, whoever makes it, passes through these calls of the file system.
function watch(FS) {
  const within = (p) => {
    const full = p.startsWith('/') ? p : FS.cwd() + '/' + p;
    return full.startsWith(folder + '/') && !full.slice(folder.length + 1).includes('/') ? full.slice(folder.length + 1) : null;
  };
  const note = (...paths) => {
    if (disk.quiet) return;
    for (const p of paths) if (typeof p === 'string' && within(p)) disk.changed.add(within(p));
  };
  const wrap = (name, changes) => {
    const call = FS[name];
    FS[name] = function (...args) {
      const result = call.apply(this, args);
      changes(args, result);
      return result;
    };
  };
  wrap('open', (args, stream) => { if ((stream.flags & 3) !== 0) note(stream.path); });  // opened for writing
  wrap('write', ([stream]) => note(stream.path || ''));
  wrap('rename', ([from, to]) => note(from, to));
  wrap('unlink', ([p]) => note(p));
  wrap('truncate', ([p]) => note(typeof p === 'string' ? p : FS.getPath(p)));  // a name or a node
  wrap('ftruncate', ([fd]) => note(FS.getStream(fd)?.path || ''));
}

// --- The folder in use --------------------------------------------------------------------------------
// The files in memory become those kept in store, with the program at rest.
async function switchto(store, told) {
  await keep();
  const files = await store.all();
  if (!resting()) say('Tintora takes ' + store.what + ' into use when it next waits for a key.');
  await atrest(() => {
    put(inmemory().map((name) => [name, null]));
    put(files);
    disk.store = store;
    disk.coming.clear();
    tintora._web_changed();
    listfiles();
    folderstate();
    say(told);
  });
}

function remember(dir) {
  const tx = disk.db.transaction('kept', 'readwrite');
  dir ? tx.objectStore('kept').put(dir, 'folder') : tx.objectStore('kept').delete('folder');
  return committed(tx).catch(() => {});
}

// A folder the user chose, or one remembered and allowed again: the program works in it from now on.
async function usefolder(dir) {
  try {
    if (!await allowed(dir) && await dir.requestPermission({mode: 'readwrite'}) !== 'granted') {
      say('The page may not write in the folder ' + dir.name + ': the files stay in ' + disk.store.what + '.');
      return;
    }
    disk.waiting = null;
    await switchto(realfolder(dir), 'Tintora works in the folder ' + dir.name +
                   ' now: F5, F7, the printouts and tintora.cnf are written there.');
    await remember(dir);
  } catch (e) {
    say('The folder ' + dir.name + ' could not be opened: ' + (e?.message || e));
  }
}

async function openfolder() {
  let dir;
  try {
    dir = await window.showDirectoryPicker({id: 'tintora', mode: 'readwrite'});
  } catch (e) {
    if (e?.name !== 'AbortError') say('No folder was opened: ' + (e?.message || e));
    return;
  }
  await usefolder(dir);
}

async function usebrowser() {
  await remember(null);
  disk.waiting = null;
  await switchto(browser, 'The files are kept in the browser\'s storage again.');
}

// The folder in use no longer lets the page write: the files are kept in the browser's storage from
// here on (this save too), and then the files in memory become those kept there (frombrowser), once
// the program is at rest; the session goes on.
function withdrawn() {
  const dir = disk.store.dir;
  disk.store = browser;
  disk.waiting = dir;
  folderstate();
  say('The page may no longer write in the folder ' + dir.name + ' (its permission was withdrawn): the files are ' +
      'kept in the browser\'s storage until it is allowed again.');
}

function frombrowser() {
  browser.all().then((files) => atrest(() => {
    if (disk.store !== browser) return;
    put(inmemory().filter((name) => !disk.changed.has(name)).map((name) => [name, null]));
    put(files.filter(([name]) => !disk.changed.has(name)));
    tintora._web_changed();
    listfiles();
  })).catch(() => {});
}

// What the panel says of where the files are, and the buttons that change it.
function folderstate() {
  const dir = disk.store?.dir;
  $('where').textContent = !disk.store ? 'The browser keeps no files for this page: they last until it is closed.' :
                           dir ? 'The files are in the folder ' + dir.name + '.' : 'The files are kept in the browser\'s storage.';
  document.body.dataset.folder = dir ? dir.name : '';
  $('folder').hidden = !('showDirectoryPicker' in window) || !disk.store;
  $('browser').hidden = !dir;
  $('allow').hidden = !disk.waiting;
  if (disk.waiting) $('allow').textContent = 'Allow the folder ' + disk.waiting.name + ' again';
}

// --- At the start ---------------------------------------------------------------------------------------
function opendisk() {
  const opening = indexedDB.open('tintora-files', 1);
  opening.onupgradeneeded = () => {
    opening.result.createObjectStore('files', {keyPath: 'name'});
    opening.result.createObjectStore('kept');
  };
  return result(opening);
}

// Earlier versions of the page kept the whole folder in a database named after its path, one record
// a path: its files come over once.
async function moveold(db) {
  if (await result(db.transaction('kept').objectStore('kept').get('moved'))) return;
  const old = (await indexedDB.databases?.() ?? []).some((d) => d.name === folder) ? await result(indexedDB.open(folder)) : null;
  const files = [];
  if (old?.objectStoreNames.contains('FILE_DATA')) {
    const store = old.transaction('FILE_DATA').objectStore('FILE_DATA');
    const [keys, values] = await Promise.all([result(store.getAllKeys()), result(store.getAll())]);
    keys.forEach((key, i) => {
      const name = String(key).slice(folder.length + 1);
      if (String(key).startsWith(folder + '/') && name && !name.includes('/') && values[i]?.contents instanceof Uint8Array)
        files.push({name, bytes: values[i].contents, time: Date.now()});
    });
  }
  old?.close();
  const tx = db.transaction(['files', 'kept'], 'readwrite');
  for (const f of files) tx.objectStore('files').add(f).onerror = (e) => e.preventDefault();  // one already there stays
  tx.objectStore('kept').put(true, 'moved');
  await committed(tx);
}

async function startdisk() {
  try {
    if (!window.indexedDB) throw new Error('it offers no IndexedDB');
    disk.db = await opendisk();
    await moveold(disk.db);
    disk.store = browser;
    const dir = await result(disk.db.transaction('kept').objectStore('kept').get('folder'));
    if (dir && await allowed(dir).catch(() => false)) disk.store = realfolder(dir);
    else if (dir) disk.waiting = dir;
    let files;
    try {
      files = await disk.store.all();
    } catch (e) {
      say('The folder ' + dir.name + ' could not be read (' + (e?.message || e) + '): the files are kept in the browser\'s storage.');
      disk.waiting = dir;
      disk.store = browser;
      files = await browser.all();
    }
    put(files);
    if (disk.waiting) say('The folder ' + disk.waiting.name + ' needs to be allowed again: until it is, the files are kept in the browser\'s storage.');
    if (window.BroadcastChannel) {
      disk.channel = new BroadcastChannel('tintora-files');
      disk.channel.onmessage = heard;
    }
  } catch (e) {
    disk.store = null;
    say('The browser keeps no files for this page (' + (e?.message || e) + '): they last until it is closed.');
  }
}

// Before the program starts: the folder in memory, filled from where its files are kept.
function mount(module) {
  tintora = module;
  module.FS.mkdir(folder);
  module.addRunDependency('storage');
  startdisk().then(() => {
    module.FS.chdir(folder);
    watch(module.FS);
    folderstate();
    listfiles();
    module.removeRunDependency('storage');
  });
}

window.addEventListener('focus', () => lookagain());
document.addEventListener('visibilitychange', () => lookagain());
// The buttons hand the keys back to the screen once they are done.
const after = (done) => done.finally(() => document.getElementById('screen').focus());
document.getElementById('folder').addEventListener('click', () => after(openfolder()));
document.getElementById('browser').addEventListener('click', () => after(usebrowser()));
document.getElementById('allow').addEventListener('click', () => after(disk.waiting ? usefolder(disk.waiting) : Promise.resolve()));
