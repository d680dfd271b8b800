// The page's service worker: every file of one build of the page, kept in a cache named by that
// build's version and served from there first, so the page starts with no network after one visit and
// a page is always one build's files. A new build is fetched whole into a cache of its own while the
// old one goes on serving; it takes over only when the page asks ("take", after the user chose to
// reload), and then the old caches go. The build writes the version and the files in (web/version.cmake).
'use strict';

const version = '@VERSION@';
const files = [@FILES@];
const kept = 'tintora-' + version;
const scope = new URL('./', self.location).pathname;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, so that the new cache holds the new build and nothing older.
  event.waitUntil(caches.open(kept).then((cache) => cache.addAll(files.map((f) => new Request(f, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('tintora-') && name !== kept) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take') self.skipWaiting();
  if (event.data === 'version') event.source?.postMessage({version});
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin || !url.pathname.startsWith(scope)) return;
  let name = url.pathname.slice(scope.length);
  if (name === '' || name.endsWith('/')) name += 'index.html';
  if (!files.includes(name)) return;  // not the page's: the network's
  event.respondWith(caches.open(kept).then((cache) => cache.match(name)).then((r) => r || fetch(request)));
});
