// The offline copy of the game. Each build writes its own version below, so a new build is a new
// worker: it fetches the whole new site into a cache of its own, takes over, and drops the old
// caches; the visit after that runs the new build. Records are not here: they live in IndexedDB.
'use strict';
// scripts/web-site.mjs writes the version and the site's file names (they carry content hashes).
const VERSION = "@CASHFALL_BUILD@";
const CACHE = 'cashfall-' + VERSION;
const FILES = "@CASHFALL_OFFLINE@";

self.addEventListener('install', (event) => {
  // 'reload': straight from the server, never an older build from the HTTP cache.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('cashfall-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
