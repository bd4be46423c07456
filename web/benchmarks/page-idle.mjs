// What the page costs left alone on the game menu, in headless chromium at a phone's size on loopback:
// node benchmarks/page-idle.mjs [runs] [--seconds 10] [--reduce] [--site folder]. Prints, medians of the runs (each a
// fresh profile), the frames the game stepped and the main thread's busy time (the DevTools metric
// TaskDuration: scripts, layout and paint of the page's thread) over that many seconds, after the menu's
// fades are over. The backgrounds cross-fade for seconds out of every few, and those frames run; --reduce
// emulates prefers-reduced-motion, which makes the fades cuts. --site measures another build's site folder.
import {join} from 'node:path';
import {parseArgs} from 'node:util';

import {launch, newProfile} from '../tests/browser.mjs';
import {buildFolder, GamePage} from '../tests/game-page.mjs';
import {startStaticServer} from '../tests/static-server.mjs';

const {values: options, positionals} = parseArgs({
    allowPositionals: true,
    options: {seconds: {type: 'string', default: '10'}, reduce: {type: 'boolean', default: false}, site: {type: 'string', default: join(buildFolder, 'site')}},
});
const runs = Number(positionals[0] || 3);
const seconds = Number(options.seconds);

const server = await startStaticServer(options.site, {settings: {serviceAddress: 'http://127.0.0.1:9'}});
const frames = [];
const busy = [];
for (let run = 0; run < runs; run += 1) {
    const profile = newProfile();
    const browser = await launch(profile);
    try {
        const game = new GamePage(await browser.newPage());
        const cdp = await game.page.target().createCDPSession();
        await cdp.send('Performance.enable');
        const taskSeconds = async () =>
            (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
        if (options.reduce) {
            await game.page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
        }
        await game.open(server.url);
        await game.waitShown('Game/Tutorial/Back');
        await game.tap('Game/Tutorial/Back');
        await game.waitShown('Game/GameMenu/Settings');
        await new Promise((resolve) => setTimeout(resolve, 3000));
        const fromFrames = await game.frames();
        const fromBusy = await taskSeconds();
        await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
        busy.push(await taskSeconds() - fromBusy);
        frames.push(await game.frames() - fromFrames);
    } finally {
        await browser.close();
        profile.remove();
    }
}
await server.close();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`frames stepped in ${seconds} s idle: median ${median(frames)} (${frames.join(', ')})`);
console.log(`main thread busy in ${seconds} s idle: median ${(median(busy) * 1000).toFixed(0)} ms ` +
    `(${busy.map((v) => (v * 1000).toFixed(0)).join(', ')})`);
