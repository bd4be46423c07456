// How the web build is served and kept: by web/serve.mjs's module and by zeroin-server --web-root, the same
// HTTP for each (an uncached entry page naming content-hashed files that are kept for a year, 304s, byte
// ranges, Accept-Encoding weighed as HTTP says), and a service worker that installs from what the page
// already downloaded, starts again without downloading, and lets a new build take over.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {launch, newProfile} from './browser.mjs';
import {buildFolder, GamePage, siteFiles} from './game-page.mjs';
import {startLiveServer} from './live-server.mjs';
import {startStaticServer} from './static-server.mjs';

const site = join(buildFolder, 'site');
const nowhere = {serviceAddress: 'http://127.0.0.1:9'};
const immutable = 'public, max-age=31536000, immutable';

// One request with exactly these headers; the body as sent (not decompressed).
function get(origin, path, headers = {}) {
    return new Promise((resolve, reject) => {
        request(new URL(path, origin), {headers}, (reply) => {
            const chunks = [];
            reply.on('data', (chunk) => chunks.push(chunk));
            reply.on('end', () => resolve({status: reply.statusCode, headers: reply.headers,
                                           body: Buffer.concat(chunks)}));
        }).on('error', reject).end();
    });
}

const servers = {
    'web/serve.mjs': async () => {
        const server = await startStaticServer(site);
        return {origin: server.url, stop: server.close};
    },
    'zeroin-server --web-root': () => startLiveServer(['--web-root', site]),
};

for (const [serverName, start] of Object.entries(servers)) {
    describe(`${serverName} serves the build`, () => {
        let server;
        const files = siteFiles();
        const wasm = `/${files['zeroin.wasm'].name}`;
        before(async () => {
            server = await start();
        });
        after(() => server.stop());

        test('the entry page is checked every time and names only content-hashed files', async () => {
            const entry = await get(server.origin, '/');
            assert.equal(entry.status, 200);
            assert.equal(entry.headers['cache-control'], 'no-cache');
            assert.ok(entry.headers.etag && entry.headers['last-modified']);
            const attributes = entry.body.toString().matchAll(/(?:src|href|data-\w+)="([^"]+)"/g);
            const named = [...attributes].map((m) => m[1]);
            assert.ok(named.length >= 6, named.join(' '));
            for (const name of named) {
                assert.match(name, /^[\w-]+\.[0-9a-f]{10}\.\w+$/, `${name} has its content's hash`);
            }
            for (const plain of ['zeroin-page.js', 'zeroin.js', 'zeroin.wasm', 'zeroin.data']) {
                assert.ok(named.includes(files[plain].name), `the entry page names ${plain}`);
            }
        });

        test('a hashed file is kept for a year and never checked again', async () => {
            for (const plain of ['zeroin.wasm', 'zeroin.data', 'zeroin.js', 'zeroin-page.js', 'icon-192.png',
                                 'manifest.webmanifest']) {
                const reply = await get(server.origin, `/${files[plain].name}`);
                assert.equal(reply.status, 200, plain);
                assert.equal(reply.headers['cache-control'], immutable, plain);
            }
            const worker = await get(server.origin, '/service-worker.js');
            assert.equal(worker.headers['cache-control'], 'no-cache');
        });

        test('validators are answered with 304, a changed one with the file', async () => {
            const first = await get(server.origin, wasm, {'Accept-Encoding': 'gzip'});
            const cases = [
                [{'If-None-Match': first.headers.etag}, 304],
                [{'If-None-Match': `"other", W/${first.headers.etag}`}, 304],
                [{'If-Modified-Since': first.headers['last-modified']}, 304],
                [{'If-None-Match': '"other"'}, 200],
                [{'If-Modified-Since': 'Thu, 01 Jan 1970 00:00:00 GMT'}, 200],
                [{'If-None-Match': '"other"', 'If-Modified-Since': first.headers['last-modified']}, 200],
            ];
            for (const [headers, status] of cases) {
                const reply = await get(server.origin, wasm, {'Accept-Encoding': 'gzip', ...headers});
                assert.equal(reply.status, status, JSON.stringify(headers));
                assert.equal(reply.body.length, status === 304 ? 0 : first.body.length);
            }
        });

        test('a byte range is a 206 of those bytes, one past the end a 416', async () => {
            const whole = (await get(server.origin, wasm)).body;
            const part = await get(server.origin, wasm, {'Range': 'bytes=8-107'});
            assert.equal(part.status, 206);
            assert.equal(part.headers['content-range'], `bytes 8-107/${whole.length}`);
            assert.deepEqual(part.body, whole.subarray(8, 108));
            const tail = await get(server.origin, wasm, {'Range': 'bytes=-4'});
            assert.deepEqual(tail.body, whole.subarray(whole.length - 4));
            const beyond = await get(server.origin, wasm, {'Range': `bytes=${whole.length}-`});
            assert.equal(beyond.status, 416);
            assert.equal(beyond.headers['content-range'], `bytes */${whole.length}`);
        });

        test('Accept-Encoding is weighed without case and with q-values', async () => {
            const cases = [
                ['GZIP;q=0.5, br;q=0', 'gzip'],
                ['gzip, br', 'br'],
                ['br;q=0.4, gzip;q=0.9', 'gzip'],
                ['*', 'br'],
                ['identity', undefined],
                ['gzip;q=0, br;q=0, identity;q=0', undefined],
                ['', undefined],
            ];
            const plain = (await get(server.origin, wasm)).body;
            for (const [accept, coding] of cases) {
                const reply = await get(server.origin, wasm, {'Accept-Encoding': accept});
                assert.equal(reply.headers['content-encoding'], coding, accept);
                assert.equal(reply.headers.vary, 'Accept-Encoding');
                if (coding === undefined) {
                    assert.deepEqual(reply.body, plain);
                }
            }
        });
    });
}

// The requests that reached the server with a body (200s and 206s), by path.
function downloads(served, from = 0) {
    const counted = {};
    for (const {path, status} of served.log.slice(from)) {
        if (status !== 304) {
            counted[path] = (counted[path] || 0) + 1;
        }
    }
    return counted;
}

async function waitForWorker(game) {
    await game.page.evaluate(async () => {
        await navigator.serviceWorker.ready;
    });
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
}

test('the worker installs from what the page fetched, and a returning start downloads nothing but 304s',
    {timeout: 120000}, async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        const server = await startStaticServer(site, {settings: nowhere});
        try {
            const game = new GamePage(await browser.newPage());
            await game.open(server.url);
            await waitForWorker(game);
            const first = downloads(server.served);
            for (const [path, count] of Object.entries(first)) {
                assert.equal(count, 1, `${path} was downloaded ${count} times: ${JSON.stringify(first)}`);
            }
            for (const plain of ['zeroin.wasm', 'zeroin.data', 'zeroin.js', 'zeroin-page.js']) {
                assert.equal(first[`/${siteFiles()[plain].name}`], 1, `${plain} was downloaded`);
            }

            const from = server.served.log.length;
            await game.page.close();
            const again = new GamePage(await browser.newPage());
            await again.open(server.url);
            const returning = downloads(server.served, from);
            // settings.json comes from the test's memory, with no validators to answer with a 304.
            delete returning['/settings.json'];
            assert.deepEqual(returning, {}, JSON.stringify(server.served.log.slice(from)));
        } finally {
            await browser.close();
            await server.close();
            profile.remove();
        }
    });

test('a new build takes over at the next start and the old build\'s files leave the cache', {timeout: 120000},
    async () => {
        const root = mkdtempSync(join(tmpdir(), 'zeroin-builds-'));
        const page = join(root, 'page');
        const served = join(root, 'site');
        cpSync(site, served, {recursive: true});
        cpSync(join(fileURLToPath(import.meta.url), '..', '..'), page, {
            recursive: true, filter: (from) => !from.includes('node_modules') && !from.includes('tests'),
        });
        const profile = newProfile();
        const browser = await launch(profile);
        const server = await startStaticServer(served, {settings: nowhere});
        try {
            let game = new GamePage(await browser.newPage());
            await game.open(server.url);
            await waitForWorker(game);
            const oldScript = siteFiles()['zeroin-page.js'].name;

            // The next build: the page's script changes, so its hash, the entry page and the worker do.
            const script = join(page, 'zeroin-page.js');
            writeFileSync(script, `${readFileSync(script)}\n// 2\n`);
            const map = join(root, 'site-files.json');
            const linked = join(buildFolder, 'link');
            execFileSync('node', [join(page, 'build-site.mjs'), linked, page, served, map]);
            const newScript = JSON.parse(readFileSync(map, 'utf8'))['zeroin-page.js'].name;
            assert.notEqual(newScript, oldScript);

            await game.page.close();
            game = new GamePage(await browser.newPage());
            await game.open(server.url);
            assert.equal(await game.page.evaluate(() => document.scripts[0].src.split('/').pop()), newScript);
            // The new worker replaces the old one and keeps only the new build's files.
            await game.page.waitForFunction(async (name) => {
                const cache = await caches.open('zeroin');
                const kept = (await cache.keys()).map((request) => request.url.split('/').pop());
                const scripts = kept.filter((file) => /^zeroin-page\.\w+\.js$/.test(file));
                return scripts.length === 1 && scripts[0] === name;
            }, {timeout: 30000, polling: 200}, newScript);
        } finally {
            await browser.close();
            await server.close();
            profile.remove();
            rmSync(root, {recursive: true, force: true});
        }
    });
