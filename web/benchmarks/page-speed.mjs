// How fast the web build starts and runs in headless chromium at a phone's size, on loopback:
// node benchmarks/page-speed.mjs [runs]. Prints the download size, the time from navigation to the first
// drawn frame (each run a fresh profile, so nothing is cached), and the frame rate while a play runs.
import {join} from 'node:path';

import {launch, newProfile} from '../tests/browser.mjs';
import {buildFolder, GamePage, siteFiles, tile} from '../tests/game-page.mjs';
import {startStaticServer} from '../tests/static-server.mjs';

const site = join(buildFolder, 'site');
const runs = Number(process.argv[2] || 5);

// The sizes the build wrote down; a browser takes brotli where it can, gzip on plain HTTP.
let raw = 0;
let gzipped = 0;
let brotli = 0;
const files = siteFiles();
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
for (const file of ['index.html', 'zeroin-page.js', 'zeroin.js', 'zeroin.wasm', 'zeroin.data']) {
    const {bytes, gzip, br} = files[file];
    raw += bytes;
    gzipped += gzip;
    brotli += br;
    console.log(`${file}: ${mb(bytes)}, ${mb(gzip)} gzip, ${mb(br)} brotli`);
}
console.log(`download: ${mb(raw)}, ${mb(gzipped)} gzip, ${mb(brotli)} brotli`);

const server = await startStaticServer(site, {settings: {serviceAddress: 'http://127.0.0.1:9'}});
const firstFrames = [];
const rates = [];
for (let run = 0; run < runs; run += 1) {
    const profile = newProfile();
    const browser = await launch(profile);
    try {
        const game = new GamePage(await browser.newPage());
        await game.open(server.url);
        firstFrames.push(await game.page.evaluate(() => window.zeroin.firstFrameMs));
        await game.waitShown('Game/Tutorial/Back');
        await game.tap('Game/Tutorial/Back');
        await game.waitShown(tile(0));
        await game.tap(tile(0)); // the clock runs: a play is on
        const counted = await game.page.evaluate(async () => {
            const from = window.zeroin.framesDrawn;
            const start = performance.now();
            await new Promise((resolve) => setTimeout(resolve, 3000));
            return (window.zeroin.framesDrawn - from) / ((performance.now() - start) / 1000);
        });
        rates.push(counted);
    } finally {
        await browser.close();
        profile.remove();
    }
}
await server.close();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`first frame: median ${median(firstFrames).toFixed(0)} ms (${firstFrames.map((v) => v.toFixed(0)).join(', ')})`);
console.log(`frames per second in a play: median ${median(rates).toFixed(1)} (${rates.map((v) => v.toFixed(1)).join(', ')})`);
