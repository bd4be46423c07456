// What the page costs on the wire, through a counting proxy on loopback in front of each server
// (web/serve.mjs's and zeroin-server --web-root): node benchmarks/page-bytes.mjs. Headless chromium at a
// phone's size (390 × 844, device scale 3, touch) makes a first visit with an empty profile, then starts
// again with the same profile; every byte both ways on the proxy's connections counts. Exits with 1 when
// a goal is missed: the first visit at most 1.5 MB, a returning start at most 50 KB.
import {cpSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {connect, createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {launch, newProfile} from '../tests/browser.mjs';
import {buildFolder, GamePage, siteFiles} from '../tests/game-page.mjs';
import {startLiveServer} from '../tests/live-server.mjs';
import {startStaticServer} from '../tests/static-server.mjs';

const goals = {firstVisit: 1.5e6, returning: 50e3};
const site = join(buildFolder, 'site');
// No game-backend server listens there: only the page's own files cross the proxy.
const nowhere = {serviceAddress: 'http://127.0.0.1:9'};

// A TCP relay to target that counts what crosses it: down (to the browser) and up.
async function countingProxy(target) {
    const counted = {down: 0, up: 0};
    const sockets = new Set();
    const proxy = createServer((browserSide) => {
        const serverSide = connect(target.port, target.hostname);
        for (const socket of [browserSide, serverSide]) {
            sockets.add(socket);
            socket.on('close', () => sockets.delete(socket));
            socket.on('error', () => socket.destroy());
        }
        browserSide.on('data', (chunk) => {
            counted.up += chunk.length;
        });
        serverSide.on('data', (chunk) => {
            counted.down += chunk.length;
        });
        browserSide.pipe(serverSide).on('close', () => browserSide.destroy());
        serverSide.pipe(browserSide).on('close', () => serverSide.destroy());
    });
    await new Promise((ready) => proxy.listen(0, '127.0.0.1', ready));
    return {
        url: `http://127.0.0.1:${proxy.address().port}/`,
        counted,
        take: () => {
            const taken = {...counted};
            counted.down = 0;
            counted.up = 0;
            return taken;
        },
        close: () => new Promise((closed) => {
            sockets.forEach((socket) => socket.destroy());
            proxy.close(closed);
        }),
    };
}

// Until the page has drawn, the worker controls it and nothing has crossed the proxy for a while.
async function settle(game, proxy) {
    await game.page.evaluate(async () => {
        await navigator.serviceWorker.ready;
    });
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
    let last = -1;
    while (proxy.counted.down + proxy.counted.up !== last) {
        last = proxy.counted.down + proxy.counted.up;
        await new Promise((resolve) => setTimeout(resolve, 1000));
    }
}

async function measure(origin) {
    const proxy = await countingProxy(new URL(origin));
    const profile = newProfile();
    const browser = await launch(profile);
    try {
        const first = new GamePage(await browser.newPage());
        await first.open(proxy.url);
        await settle(first, proxy);
        const firstVisit = proxy.take();
        await first.page.close();

        const again = new GamePage(await browser.newPage());
        await again.open(proxy.url);
        await settle(again, proxy);
        return {firstVisit, returning: proxy.take()};
    } finally {
        await browser.close();
        await proxy.close();
        profile.remove();
    }
}

const servers = {
    'web/serve.mjs': async () => {
        const server = await startStaticServer(site, {settings: nowhere});
        return {origin: server.url, stop: server.close};
    },
    'zeroin-server --web-root': async () => {
        const root = mkdtempSync(join(tmpdir(), 'zeroin-web-root-'));
        cpSync(site, root, {recursive: true});
        writeFileSync(join(root, 'settings.json'), JSON.stringify(nowhere));
        const server = await startLiveServer(['--web-root', root]);
        return {origin: server.origin, stop: async () => {
            await server.stop();
            rmSync(root, {recursive: true, force: true});
        }};
    },
};

const files = siteFiles();
for (const plain of ['zeroin.wasm', 'zeroin.data', 'zeroin.js', 'zeroin-page.js', 'index.html']) {
    const {bytes, gzip, br} = files[plain];
    console.log(`${plain}: ${bytes} bytes, ${gzip} gzip, ${br} brotli`);
}
const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;
const results = {};
let missed = false;
for (const [name, start] of Object.entries(servers)) {
    const server = await start();
    try {
        results[name] = await measure(server.origin);
    } finally {
        await server.stop();
    }
    for (const [visit, goal] of Object.entries(goals)) {
        const {down, up} = results[name][visit];
        const met = down + up <= goal;
        missed ||= !met;
        const verdict = `goal ${kB(goal)}: ${met ? 'met' : 'MISSED'}`;
        console.log(`${name}, ${visit}: ${kB(down)} down, ${kB(up)} up; ${verdict}`);
    }
}
writeFileSync(join(buildFolder, 'page-bytes.json'), `${JSON.stringify(results, null, 2)}\n`);
process.exit(missed ? 1 : 0);
