// How fast the web build starts and runs in headless chromium at a phone's size, on loopback:
// node benchmarks/page-speed.mjs [runs] [--throttle N] [--dpr N]. Prints the download size, the time from
// navigation to the first drawn frame (each run a fresh profile, so nothing is cached), and the frame rate
// while a play runs; --throttle slows the page's CPU N times (chromium's own emulation of a slow phone),
// --dpr draws at that device scale instead of the phone's 3; --trace FILE writes chromium's trace of the
// first run's start to its third frame (open it in chromium's performance panel).
import {join} from 'node:path';

import {parseArgs} from 'node:util';

import {launch, newProfile, phone} from '../tests/browser.mjs';
import {buildFolder, GamePage, siteFiles, tile} from '../tests/game-page.mjs';
import {startStaticServer} from '../tests/static-server.mjs';

const site = join(buildFolder, 'site');
const {values: options, positionals} = parseArgs({
    allowPositionals: true,
    options: {
        throttle: {type: 'string', default: '1'},
        dpr: {type: 'string', default: String(phone.deviceScaleFactor)},
        trace: {type: 'string'},
    },
});
const runs = Number(positionals[0] || 5);
const throttle = Number(options.throttle);
const dpr = Number(options.dpr);
console.log(`CPU throttled ${throttle}×, device scale ${dpr}`);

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
        const page = await browser.newPage();
        await page.setViewport({...phone, deviceScaleFactor: dpr});
        const cdp = await page.target().createCDPSession();
        await cdp.send('Emulation.setCPUThrottlingRate', {rate: throttle});
        const game = new GamePage(page);
        const tracing = options.trace !== undefined && run === 0;
        if (tracing) {
            await page.tracing.start({path: options.trace, screenshots: false});
        }
        await game.open(server.url);
        firstFrames.push(await game.page.evaluate(() => window.zeroin.firstFrameMs));
        if (tracing) {
            await page.tracing.stop();
        }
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
