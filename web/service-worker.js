// Keeps the game's files so that it starts without a network. Each request goes to the network first,
// so a new build is picked up as soon as the server answers; the copy serves only when it does not.
const CACHE = 'zeroin';
const FILES = ['./', 'index.html', 'zeroin-page.js', 'zeroin.js', 'zeroin.wasm', 'zeroin.data',
               'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];
// Kept when fetched, but not needed to install: the service's address, where the host gives one.
const KEPT = [...FILES, 'settings.json'];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(self.clients.claim());
});

function isGameFile(url) {
    if (url.origin !== self.location.origin) {
        return false;
    }
    const scope = new URL(self.registration.scope);
    const name = url.pathname.slice(scope.pathname.length);
    return KEPT.includes(name === '' ? './' : name);
}

self.addEventListener('fetch', (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== 'GET' || !isGameFile(url)) {
        return; // the service's requests and anything else go to the network untouched
    }
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        try {
            const reply = await fetch(event.request, {cache: 'no-cache'});
            if (reply.ok) {
                await cache.put(event.request, reply.clone());
            }
            return reply;
        } catch (offline) {
            const kept = await cache.match(event.request, {ignoreSearch: true});
            if (kept) {
                return kept;
            }
            throw offline;
        }
    })());
});
