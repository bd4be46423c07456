// The web build in Debian's chromium at a phone's size, tapped with touch events, against the page's
// static files on loopback: what a player on a phone does, from the first launch to playing offline.
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {killBrowser, launch, newProfile} from './browser.mjs';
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
            // The overshoot may bring further sets to zero on the way (a deal whose tiles add up to no
            // more than its target cannot be overshot), so the best is the play's final score.
            const hiScore = await game.text('Game/PlayArea/HiScore');
            const finalScore = Number(await game.text('Game/PlayArea/Score'));
            assert.ok(finalScore >= score);
            assert.equal(Number(hiScore), finalScore);

            // Another tab comes to the front: this one is hidden, which is the game's pause, which saves.
            const flushesBefore = await game.page.evaluate(() => window.zeroin.flushes);
            const other = await browser.newPage();
            await other.bringToFront();
            // A hidden page draws no animation frames: these waits poll on a timer.
            await game.page.waitForFunction(() => document.visibilityState === 'hidden', {polling: 50});
            await game.page.waitForFunction((n) => window.zeroin.flushes > n, {polling: 50, timeout: 10000},
                flushesBefore);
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

test('a browser set to German shows the German texts, broken into lines by the browser', {timeout: 60000},
    async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const game = new GamePage(await browser.newPage());
            await game.page.evaluateOnNewDocument(() => {
                Object.defineProperty(navigator, 'language', {get: () => 'de-DE'});
            });
            await game.open(server.url);
            await game.waitShown('Game/Tutorial/Rules');
            assert.equal((await game.probe('Game/Tutorial/Title')).display, 'ANLEITUNG');
            assert.equal((await game.probe('Game/Tutorial/Back/Label')).display, 'ZUM SPIEL');
            // The layout keeps its English text.
            assert.equal(await game.text('Game/Tutorial/Title'), 'HOW TO PLAY');
            // The rules' words with umlauts went through Intl.Segmenter on every frame drawn so far.
            await game.waitFrames(5);
            assert.deepEqual(game.messages.filter((m) => m.startsWith('page error')), []);
            await game.screenshot('tutorial-de');
        } finally {
            await browser.close();
            profile.remove();
        }
    });

// The browser's prefers-reduced-motion changed while the game runs is applied at once, as long as the
// player has not chosen in the menu; the player's choice stands over it.
test('reduced motion follows the browser setting as it changes, unless the player chose', {timeout: 120000},
    async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const game = new GamePage(await browser.newPage());
            const emulate = (value) =>
                game.page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value}]);
            await game.open(server.url);
            await game.waitShown('Game/Tutorial/Rules');
            await game.tap('Game/Tutorial/Back');
            await game.waitShown('Game/GameMenu/Settings');
            await game.tap('Game/GameMenu/Settings');
            await game.waitShown('Game/MainMenu/Motion');
            const label = 'Game/MainMenu/Motion/Label';
            assert.equal(await game.text(label), 'MOTION: FULL');

            await emulate('reduce');
            await game.waitText(label, 'MOTION: REDUCED');
            await emulate('no-preference');
            await game.waitText(label, 'MOTION: FULL');

            // The player's choice: full motion kept although the browser asks for less.
            await game.tap('Game/MainMenu/Motion');
            await game.tap('Game/MainMenu/Motion');
            await game.waitText(label, 'MOTION: FULL');
            await emulate('reduce');
            await game.waitFrames(5);
            assert.equal(await game.text(label), 'MOTION: FULL');
        } finally {
            await browser.close();
            profile.remove();
        }
    });

// A phone's vibration motor, stubbed in the page: a completed set and a lost life buzz it, and with the
// sound off nothing does. The browser's prefers-reduced-motion reaches the menu's switch.
test('a set and a lost life vibrate a phone with the sound on, and reduced motion follows the browser',
    {timeout: 120000}, async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const game = new GamePage(await browser.newPage());
            await game.page.evaluateOnNewDocument(() => {
                window.buzzes = [];
                Object.defineProperty(navigator, 'vibrate', {
                    value: (pattern) => {
                        window.buzzes.push(Array.from(pattern));
                        return true;
                    },
                });
            });
            await game.page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
            await game.open(server.url);
            await game.waitShown('Game/Tutorial/Rules');
            await game.tap('Game/Tutorial/Back');
            await game.waitShown(tile(0));
            const buzzes = () => game.page.evaluate(() => window.buzzes);
            const switchSound = async () => {
                await game.tap('Game/GameMenu/Settings');
                await game.waitShown('Game/MainMenu/Audio');
                await game.tap('Game/MainMenu/Audio');
                await game.tap('Game/MainMenu/BackToGame');
                await game.waitShown(tile(0));
            };

            await game.tap('Game/GameMenu/Settings');
            await game.waitShown('Game/MainMenu/Motion');
            assert.equal(await game.text('Game/MainMenu/Motion/Label'), 'MOTION: REDUCED');
            await game.tap('Game/MainMenu/BackToGame');
            await game.waitShown(tile(0));

            await switchSound();
            await overshoot(game);
            await game.waitShown('Game/Results/Continue');
            await game.waitFrames(3);
            assert.deepEqual(await buzzes(), [], 'the sound is off');
            await game.tap('Game/Results/Continue');
            await game.waitShown('Game/GameMenu/Settings');

            await switchSound();
            for (const i of await solution(game)) {
                await game.tap(tile(i));
            }
            await game.waitFrames(3);
            assert.deepEqual(await buzzes(), [[30]]);
            await overshoot(game);
            await game.waitShown('Game/Results/Continue');
            const all = await buzzes();
            // The overshoot may bring further sets to zero on the way: each of them is a short buzz.
            assert.deepEqual(all.at(-1), [90, 60, 90], JSON.stringify(all));
            assert.ok(all.slice(0, -1).every((b) => JSON.stringify(b) === '[30]'), JSON.stringify(all));
        } finally {
            await browser.close();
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

test('the page can be installed and, once loaded, starts again with no network', {timeout: 90000}, async () => {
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
        const devtools = await game.page.createCDPSession();
        const {installabilityErrors} = await devtools.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], 'it can be added to the home screen');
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

test('closing the tab saves the play, and the next visit finds it', {timeout: 90000}, async () => {
    const profile = newProfile();
    const browser = await launch(profile);
    try {
        let game = new GamePage(await browser.newPage());
        await game.open(server.url);
        await game.waitShown('Game/Tutorial/Back');
        await game.tap('Game/Tutorial/Back');
        await game.waitShown(tile(0));
        for (const i of await solution(game)) {
            await game.tap(tile(i));
        }
        const hiScore = await game.text('Game/PlayArea/HiScore');
        assert.ok(Number(hiScore) > 0);
        await game.page.close();

        game = new GamePage(await browser.newPage());
        await game.open(server.url);
        await game.waitShown(tile(0));
        assert.equal(await game.text('Game/PlayArea/HiScore'), hiScore);
    } finally {
        await browser.close();
        profile.remove();
    }
});

test('a save that cannot be read is moved aside and the game starts afresh', {timeout: 90000}, async () => {
    const profile = newProfile();
    let browser = await launch(profile);
    try {
        let game = new GamePage(await browser.newPage());
        await game.open(server.url);
        await game.page.evaluate(async () => {
            Module.FS.writeFile('/persistent/zeroin/GameData.json', '{"HiScores": [tru');
            Module.zeroinFlushStorage();
            await window.zeroin.flushed();
        });
        await killBrowser(browser);

        browser = await launch(profile);
        game = new GamePage(await browser.newPage());
        await game.open(server.url);
        await game.waitShown('Game/Tutorial/Rules');
        const files = await game.page.evaluate(() => Module.FS.readdir('/persistent/zeroin'));
        assert.ok(files.some((name) => name.startsWith('GameData.json.corrupt-')), files.join(' '));
        assert.ok(!game.messages.some((line) => line.startsWith('page error')), game.messages.join('\n'));
    } finally {
        await browser.close();
        profile.remove();
    }
});

test('sharing puts the text on the clipboard and downloads the picture where there is no share sheet',
    {timeout: 90000}, async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        const downloads = mkdtempSync(join(tmpdir(), 'zeroin-downloads-'));
        try {
            await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
                ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
            const session = await browser.target().createCDPSession();
            await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
            const game = new GamePage(await browser.newPage());
            await game.open(server.url);
            await game.waitShown('Game/Tutorial/Back');
            await game.tap('Game/Tutorial/Back');
            await game.waitShown('Game/GameMenu/Share');
            assert.equal(await game.page.evaluate(() => typeof navigator.share), 'undefined',
                'this test is for browsers without a share sheet');
            await game.tap('Game/GameMenu/Share');

            let pictures = [];
            const until = Date.now() + 20000;
            while (pictures.length === 0 && Date.now() < until) {
                await game.waitFrames(5);
                pictures = readdirSync(downloads).filter((name) => name.endsWith('.png'));
            }
            assert.equal(pictures.length, 1, game.messages.join('\n'));
            const png = readFileSync(join(downloads, pictures[0]));
            assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
            // The game's notice says where both went, as on the desktop.
            await game.waitShown('Game/ShareNotice/Text');
            assert.equal((await game.probe('Game/ShareNotice/Text')).display,
                'Text copied to the clipboard. The picture is in your downloads.');
            const copied = await game.page.evaluate(() => navigator.clipboard.readText());
            assert.ok(copied.length > 0, 'the share text is on the clipboard');
            // No best yet: an invitation, and with no store links set, both name this page.
            const page = new URL('/', server.url).href;
            assert.ok(copied.startsWith('Play '), copied);
            assert.ok(copied.endsWith(`Play Store: ${page}\nApp Store: ${page}`), copied);
        } finally {
            await browser.close();
            profile.remove();
            rmSync(downloads, {recursive: true, force: true});
        }
    });

test('a link in the menu goes to the browser, and only the link', {timeout: 60000}, async () => {
    const profile = newProfile();
    const browser = await launch(profile);
    try {
        const game = new GamePage(await browser.newPage());
        await game.open(server.url);
        // Recorded instead of opened: the tests reach no address off this machine.
        await game.page.evaluate(() => {
            window.opened = [];
            window.open = (...args) => window.opened.push(args);
        });
        await game.waitShown('Game/Tutorial/Back');
        await game.tap('Game/Tutorial/Back');
        await game.tap('Game/GameMenu/Settings');
        await game.waitShown('Game/MainMenu/Built');
        await game.tap('Game/MainMenu/Built');
        await game.waitFrames(5);
        assert.deepEqual(await game.page.evaluate(() => window.opened),
            [['https://www.libsdl.org', '_blank', 'noopener']]);
    } finally {
        await browser.close();
        profile.remove();
    }
});
