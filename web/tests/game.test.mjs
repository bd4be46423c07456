// The web build in Debian's chromium at a phone's size, tapped with touch events, against the page's
// static files on loopback: what a player on a phone does, from the first launch to playing offline.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, newProfile} from './browser.mjs';
import {buildFolder, GamePage, overshoot, solution, tile} from './game-page.mjs';
import {startStaticServer} from './static-server.mjs';

const site = join(buildFolder, 'site');
// No game-backend server listens here: these plays stay on the device, whatever runs on the machine.
const nowhere = {serviceAddress: 'http://127.0.0.1:9'};
const timings = {};

let server;
before(async () => {
    server = await startStaticServer(site, {settings: nowhere});
});
after(async () => {
    await server.close();
    writeFileSync(join(buildFolder, 'browser-timings.json'), `${JSON.stringify(timings, null, 2)}\n`);
});

// Ends the browser at once, as a phone ends a tab's process in the background: no page event runs.
async function killBrowser(browser) {
    const child = browser.process();
    const ended = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGKILL');
    await ended;
}

test('a first launch shows the tutorial, taps play a set and overshoot, and hiding the page keeps the hi-score',
    {timeout: 180000}, async () => {
        const profile = newProfile();
        let browser = await launch(profile);
        try {
            let game = new GamePage(await browser.newPage());
            await game.open(server.url);
            timings.firstFrameMs = await game.page.evaluate(() => window.zeroin.firstFrameMs);
            await game.waitShown('Game/Tutorial/Rules');
            await game.screenshot('tutorial');

            await game.tap('Game/Tutorial/Back');
            await game.waitShown(tile(0));
            assert.equal(await game.shown('Game/Tutorial'), false);
            await game.screenshot('game-menu');

            for (const i of await solution(game)) {
                await game.tap(tile(i));
            }
            await game.waitShown('Game/InGame/Restart');
            const score = Number(await game.text('Game/PlayArea/Score'));
            assert.ok(score > 0, 'a set brought to zero scores');
            await game.screenshot('in-game');

            await overshoot(game);
            await game.waitShown('Game/Results/Continue');
            await game.screenshot('results');
            const hiScore = await game.text('Game/PlayArea/HiScore');
            assert.equal(Number(hiScore), score);

            // Another tab comes to the front: this one is hidden, which is the game's pause, which saves.
            const flushesBefore = await game.page.evaluate(() => window.zeroin.flushes);
            const other = await browser.newPage();
            await other.bringToFront();
            await game.page.waitForFunction(() => document.visibilityState === 'hidden');
            await game.page.waitForFunction((n) => window.zeroin.flushes > n, {timeout: 10000}, flushesBefore);
            await game.flushed();
            await killBrowser(browser);

            browser = await launch(profile);
            game = new GamePage(await browser.newPage());
            await game.open(server.url);
            await game.waitShown(tile(0));
            assert.equal(await game.shown('Game/Tutorial/Rules'), false, 'a returning player skips the tutorial');
            assert.equal(await game.text('Game/PlayArea/HiScore'), hiScore);
            await game.screenshot('returning-player');
        } finally {
            await browser.close().catch(() => {});
            profile.remove();
        }
    });

test('the page fills a phone screen, sharp, and takes neither zoom nor scrolling', {timeout: 60000}, async () => {
    const profile = newProfile();
    const browser = await launch(profile);
    try {
        const game = new GamePage(await browser.newPage());
        await game.open(server.url);
        const layout = await game.page.evaluate(() => {
            const canvas = document.getElementById('canvas');
            const box = canvas.getBoundingClientRect();
            return {
                css: [box.width, box.height],
                pixels: [canvas.width, canvas.height],
                window: [innerWidth, innerHeight],
                ratio: devicePixelRatio,
                touchAction: getComputedStyle(document.body).touchAction,
                overscroll: getComputedStyle(document.body).overscrollBehaviorY,
                viewport: document.querySelector('meta[name=viewport]').content,
            };
        });
        assert.deepEqual(layout.css, layout.window, 'the canvas fills the screen');
        assert.deepEqual(layout.pixels, [layout.css[0] * layout.ratio, layout.css[1] * layout.ratio],
            'one canvas pixel per device pixel');
        assert.equal(layout.touchAction, 'none');
        assert.equal(layout.overscroll, 'none');
        assert.match(layout.viewport, /user-scalable=no/);
    } finally {
        await browser.close();
        profile.remove();
    }
});

test('once loaded, the game starts again with no network', {timeout: 90000}, async () => {
    const profile = newProfile();
    const browser = await launch(profile);
    const own = await startStaticServer(site, {settings: nowhere});
    let closed = false;
    try {
        let game = new GamePage(await browser.newPage());
        await game.open(own.url);
        await game.page.evaluate(async () => {
            await navigator.serviceWorker.ready;
        });
        // The worker takes over the page that installed it, so a reload goes through it.
        await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
        await own.close();
        closed = true;

        await game.page.reload();
        await game.page.waitForFunction(() => window.zeroin && window.zeroin.framesDrawn > 2, {timeout: 30000});
        // The tutorial again, or the game menu if the reload's quit had its save in first.
        await game.waitFrames(20);
        assert.ok(await game.shown('Game/Tutorial/Rules') || await game.shown(tile(0)), game.messages.join('\n'));
        await game.screenshot('offline');
    } finally {
        await browser.close();
        if (!closed) {
            await own.close();
        }
        profile.remove();
    }
});
