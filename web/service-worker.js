// Keeps the game's files so that it starts without a network, and downloads each of them once.
// The build names the big files by their content's hash, so a name's bytes never change: those are served
// from the cache without asking. The entry page (and settings.json) goes to the network first, which
// answers "not modified" while the build is the same; a new build is a new entry page naming new files,
// and a new copy of this worker (it lists them), which takes over and drops the old files.
const CACHE = 'zeroin';
const ENTRY = ['./', 'index.html'];
// Written by the build with each file's hashed name.
const HASHED = ['zeroin-page.js', 'zeroin.js', 'zeroin.wasm', 'zeroin.data', 'manifest.webmanifest',
                'icon.svg', 'icon-192.png', 'icon-512.png'];
// Kept when fetched, but not needed to install: the service's address, where the host gives one.
const KEPT = [...ENTRY, ...HASHED, 'settings.json'];

// The page registers this worker once it has started, so the hashed files are in the browser's HTTP cache,
// which keeps them for a year: installing copies them from there instead of downloading them again.
self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        const missing = [];
        for (const name of HASHED) {
            if (!(await cache.match(name))) {
                missing.push(new Request(name, {cache: 'force-cache'}));
            }
        }
        await cache.addAll([...missing, new Request('./', {cache: 'no-cache'})]);
        await self.skipWaiting();
    })());
});

// The files of an earlier build are no longer named by any entry page this worker serves.
self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name !== CACHE) {
                await caches.delete(name);
            }
        }
        const cache = await caches.open(CACHE);
        for (const request of await cache.keys()) {
            if (fileName(new URL(request.url)) === null) {
                await cache.delete(request);
            }
        }
        await self.clients.claim();
    })());
});

// The name of one of the game's files, as KEPT has it, or null for any other URL.
function fileName(url) {
    if (url.origin !== self.location.origin) {
        return null;
    }
    const scope = new URL(self.registration.scope);
    const name = url.pathname.slice(scope.pathname.length);
    const kept = name === '' ? './' : name;
    return KEPT.includes(kept) ? kept : null;
}

async function fromCacheFirst(request) {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, {ignoreSearch: true});
    if (kept) {
        return kept;
    }
    const reply = await fetch(request);
    if (reply.ok) {
        await cache.put(request, reply.clone());
    }
    return reply;
}

async function fromNetworkFirst(request) {
    const cache = await caches.open(CACHE);
    try {
        // The HTTP cache asks with its validators, so an unchanged file costs a 304.
        const reply = await fetch(request, {cache: 'no-cache'});
        if (reply.ok) {
            await cache.put(request, reply.clone());
        }
        return reply;
    } catch (offline) {
        const kept = await cache.match(request, {ignoreSearch: true});
        if (kept) {
            return kept;
        }
        throw offline;
    }
}

self.addEventListener('fetch', (event) => {
    const name = event.request.method === 'GET' ? fileName(new URL(event.request.url)) : null;
    if (name === null) {
        return; // the service's requests and anything else go to the network untouched
    }
    const answer = HASHED.includes(name) ? fromCacheFirst : fromNetworkFirst;
    event.respondWith(answer(event.request));
});
