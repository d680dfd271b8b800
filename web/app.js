// The page as a program one keeps: its service worker (sw.js), which lets it start with no network
// and announces a new version without ever mixing it with the one running; the browser asked to keep
// the page's storage; and .pcs files that the system hands to the installed page, put into the folder
// and loaded. Runs after page.js, whose upload and say it uses.
'use strict';

// Resolves once the program runs: its folder is mounted and it reads keys.
const running = new Promise((resolve) => {
  const check = () => {
    if (!['running', 'waiting'].includes(document.body.dataset.state)) return false;
    resolve();
    return true;
  };
  if (!check()) {
    const watcher = new MutationObserver(() => { if (check()) watcher.disconnect(); });
    watcher.observe(document.body, {attributes: true, attributeFilter: ['data-state']});
  }
});

// --- The service worker ------------------------------------------------------------------------------
// A new version is fetched whole into a cache of its own while this one runs on. It is offered, and
// taken only when the user says so: the worker then takes over and the page reloads into it.
let taking = false;

function offer(worker) {
  const notice = $('update');
  notice.hidden = false;
  notice.showPopover?.();  // over the page and any card or view that is up
  $('take').onclick = () => {
    taking = true;
    worker.postMessage('take');
  };
}

async function install() {
  if (!('serviceWorker' in navigator)) {
    document.body.dataset.offline = 'no';
    return;
  }
  navigator.serviceWorker.addEventListener('controllerchange', () => { if (taking) location.reload(); });
  let registration;
  try {
    registration = await navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'});
  } catch (e) {
    document.body.dataset.offline = 'no';
    console.warn('The page cannot work offline: ' + (e?.message || e));
    return;
  }
  // Only a version beside one that runs the page is new: the first one just installs.
  const waiting = (worker) => {
    if (worker && navigator.serviceWorker.controller) offer(worker);
  };
  waiting(registration.waiting);
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    worker?.addEventListener('statechange', () => { if (worker.state === 'installed') waiting(worker); });
  });
  await navigator.serviceWorker.ready;
  document.body.dataset.offline = 'ready';
  // A page kept open for days still hears of a new version: when it is looked at again.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') registration.update().catch(() => {});
  });
}

// --- The storage -------------------------------------------------------------------------------------
// Asked once: a browser may grant it at once, when the page is installed or often used, or never.
async function persist() {
  const line = $('storage');
  if (!navigator.storage?.persist) return;
  let kept = await navigator.storage.persisted().catch(() => false);
  if (!kept) kept = await navigator.storage.persist().catch(() => false);
  document.body.dataset.persisted = kept ? 'yes' : 'no';
  line.textContent = kept ? 'The browser keeps these files until you remove them.'
                          : 'The browser may clear these files when it runs short of space: download those you keep, ' +
                            'or install the page, which browsers keep.';
}

// --- Files handed over by the system -----------------------------------------------------------------
// Each goes into the folder as an upload does; the first picture among them is loaded as F6 would
// load it, unless the program is busy at a prompt or the picture on the screen has changes not saved.
async function launched(params) {
  const handles = (params?.files || []).filter((h) => h.kind === 'file');
  if (!handles.length) return;
  await running;
  const files = [];
  for (const h of handles) {
    try {
      files.push(await h.getFile());
    } catch (e) {
      say('Tintora could not read ' + h.name + ': ' + (e?.message || e));
    }
  }
  if (!files.length) return;
  await upload(files);
  const picture = files.map((f) => f.name).find((n) => /^[a-z0-9]{1,8}\.pcs$/i.test(n));
  if (!picture) return;
  const stem = picture.slice(0, -4);
  if (tintora._web_unsaved()) say(picture + ' is in the folder; the picture on the screen has changes not saved, so ' +
                                  'F6 ' + stem + ' loads it once you have saved them (or to drop them).');
  else if (!call('web_open', stem))
    say(picture + ' is in the folder; F6 ' + stem + ' loads it once the program waits for a command.');
  else if (wake) wake();
}

if ('launchQueue' in window) window.launchQueue.setConsumer(launched);
install();
persist();
