// The browser's own faults against the saves in IndexedDB, each caused for real in chromium: the storage
// full, the tab's renderer dying in the middle of a copy, damaged and oversized records, two tabs of the
// game at once and a browser that refuses storage. In every case the last good copy stays.
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {killBrowser, launch, newProfile} from './browser.mjs';
import {buildFolder, GamePage, solution, tile} from './game-page.mjs';
import {startStaticServer} from './static-server.mjs';

const site = join(buildFolder, 'site');
const nowhere = {serviceAddress: 'http://127.0.0.1:9'};
const gameData = '/persistent/zeroin/GameData.json';

let server;
before(async () => {
    server = await startStaticServer(site, {settings: nowhere});
});
after(async () => {
    await server.close();
});

// The records of IDBFS's store as the browser holds them: each path to its text, or to what is wrong.
async function storedRecords(game) {
    return game.page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('/persistent');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
            const db = open.result;
            const store = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA');
            const keys = store.getAllKeys();
            const values = store.getAll();
            values.onsuccess = () => {
                const found = {};
                keys.result.forEach((key, i) => {
                    const contents = values.result[i].contents;
                    if (ArrayBuffer.isView(contents)) {
                        found[key] = new TextDecoder().decode(
                            new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength));
                    }
                });
                db.close();
                resolve(found);
            };
        };
    }));
}

function bestOf(text) {
    const record = JSON.parse(text);
    return Math.max(0, ...Object.values(record.GameModes).map((mode) => mode.HiScore || 0));
}

// Past the tutorial to the game menu, and sets solved until the hi-score rises: the hi-score reached.
async function solveOneSet(game) {
    if (await game.shown('Game/Tutorial/Back')) {
        await game.tap('Game/Tutorial/Back');
    }
    await game.waitShown(tile(0));
    const before = Number(await game.text('Game/PlayArea/HiScore'));
    for (let sets = 0; sets < 20; sets += 1) {
        for (const i of await solution(game)) {
            await game.tap(tile(i));
        }
        await game.waitFrames(3);
        const reached = Number(await game.text('Game/PlayArea/HiScore'));
        if (reached > before) {
            return reached;
        }
    }
    throw new Error(`the hi-score stays at ${before}`);
}

// The game's pause and back, which saves, and the copy to IndexedDB that follows it.
async function pauseAndResume(game) {
    const flushes = await game.page.evaluate(() => window.zeroin.flushes);
    await game.page.evaluate(() => {
        Module._zeroin_page_visible(0);
        Module._zeroin_page_visible(1);
    });
    await game.page.waitForFunction((n) => window.zeroin.flushes > n, {timeout: 10000}, flushes);
    await game.flushed();
}

// Until the page keeps the saves: a page that found another tab keeping them reloads once that tab has
// gone (a closed or crashed page lets its lock go a moment after it is gone).
async function keepsTheSaves(game, timeout = 30000) {
    const until = Date.now() + timeout;
    let state = null;
    while (state !== 'kept') {
        assert.ok(Date.now() < until, `the page still says ${state}\n${game.messages.join('\n')}`);
        await new Promise((resolve) => setTimeout(resolve, 200));
        state = await game.page.evaluate(() => window.zeroin && window.zeroin.framesDrawn > 2
            && window.zeroin.storage).catch(() => null);
    }
}

async function noticeShown(game) {
    await game.waitShown('Game/ShareNotice/Text');
    return (await game.probe('Game/ShareNotice/Text')).display;
}

// The page's errors and the game's warnings, for a failure's message.
function trouble(game) {
    return game.messages.filter((line) => /^(error|page error)|\[warning\]/.test(line)).join('\n');
}

function pageErrors(game) {
    return game.messages.filter((line) => line.startsWith('page error'));
}

test('with the storage full the last good copy stays, the player is told once, and nothing is lost once there is room',
    {timeout: 120000}, async () => {
        const profile = newProfile();
        let browser = await launch(profile);
        try {
            let game = new GamePage(await browser.newPage());
            await game.open(server.url);
            const first = await solveOneSet(game);
            await pauseAndResume(game);
            assert.equal(bestOf((await storedRecords(game))[gameData]), first);
            await browser.close();

            // The quota is set before the page writes anything: chromium trusts the room it last found
            // for a while.
            browser = await launch(profile);
            game = new GamePage(await browser.newPage());
            const devtools = await game.page.createCDPSession();
            const origin = server.url.replace(/\/$/, '');
            await devtools.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1});
            await game.open(server.url);
            const second = await solveOneSet(game);
            await pauseAndResume(game);
            assert.deepEqual(await game.page.evaluate(() => window.zeroin.storageNotices), [0],
                trouble(game));
            assert.equal(await noticeShown(game), 'The browser\'s storage is full: new progress is not being saved.');
            assert.equal(bestOf((await storedRecords(game))[gameData]), first, 'the last good copy stays');

            // Told once: a second copy that fails says nothing more.
            await pauseAndResume(game);
            assert.deepEqual(await game.page.evaluate(() => window.zeroin.storageNotices), [0]);
            assert.ok(game.messages.some((line) => line.includes('QuotaExceededError')), game.messages.join('\n'));

            assert.deepEqual(pageErrors(game), []);

            // Closed while still full: the closing tab's copy in localStorage comes back at the next start,
            // which cannot copy it to IndexedDB either, and starts all the same.
            await game.page.close();
            await browser.close();
            browser = await launch(profile);
            game = new GamePage(await browser.newPage());
            const again = await game.page.createCDPSession();
            await again.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1});
            await game.open(server.url);
            await game.waitShown(tile(0));
            assert.equal(Number(await game.text('Game/PlayArea/HiScore')), second, trouble(game));
            // Chromium lets a write through now and then although the quota is spent (seen once in a dozen
            // runs here): the copy then landed whole, and there was nothing to tell.
            const notices = await game.page.evaluate(() => window.zeroin.storageNotices);
            const kept = bestOf((await storedRecords(game))[gameData]);
            assert.ok((notices.length === 1 && notices[0] === 0 && kept === first)
                || (notices.length === 0 && kept === second), `${notices} ${kept}\n${trouble(game)}`);

            // With room again, the next copy lands.
            await again.send('Storage.overrideQuotaForOrigin', {origin});
            await pauseAndResume(game);
            assert.equal(bestOf((await storedRecords(game))[gameData]), second, trouble(game));
            assert.deepEqual(pageErrors(game), []);
        } finally {
            await browser.close();
            profile.remove();
        }
    });

test('a tab whose renderer dies in the middle of a copy leaves a whole save, the old or the new',
    {timeout: 150000}, async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            let best = 0;
            for (let round = 0; round < 3; round += 1) {
                const game = new GamePage(await browser.newPage());
                await game.open(server.url);
                await keepsTheSaves(game);
                await game.waitFrames(5);
                assert.equal(Number(await game.text('Game/PlayArea/HiScore')), best, `round ${round}`);
                const files = await game.page.evaluate(() => Module.FS.readdir('/persistent/zeroin'));
                assert.ok(!files.some((name) => name.includes('.corrupt-')), files.join(' '));
                const reached = await solveOneSet(game);
                // The pause's copy starts; the renderer is ended before it can finish.
                const inFlight = await game.page.evaluate(() => {
                    Module._zeroin_page_visible(0);
                    return window.zeroin.saving();
                });
                assert.ok(inFlight, 'a copy is in flight');
                const devtools = await game.page.createCDPSession();
                const crashed = new Promise((resolve) => game.page.once('error', resolve));
                devtools.send('Page.crash').catch(() => {});
                await crashed;
                await Promise.race([game.page.close().catch(() => {}),
                    new Promise((resolve) => setTimeout(resolve, 5000))]);

                const next = new GamePage(await browser.newPage());
                await next.open(server.url);
                await keepsTheSaves(next);
                const text = (await storedRecords(next))[gameData];
                const stored = text === undefined ? 0 : bestOf(text);
                assert.ok(stored === best || stored === reached, `${stored} is neither ${best} nor ${reached}`);
                best = stored;
                await next.page.close({runBeforeUnload: false});
            }
        } finally {
            await browser.close();
            profile.remove();
        }
    });

test('damaged and oversized records are moved aside and the game starts from what is left', {timeout: 120000},
    async () => {
        const profile = newProfile();
        let browser = await launch(profile);
        try {
            let game = new GamePage(await browser.newPage());
            await game.open(server.url);
            await solveOneSet(game);
            await pauseAndResume(game);
            const cases = {
                [gameData]: {timestamp: new Date(), mode: 0o100644, contents: 'no bytes'},
                '/persistent/zeroin/SettingsData.json': {timestamp: new Date(), mode: 0o100644, size: 2 << 20},
                '/persistent/zeroin/Other.json': 'not a stored file',
            };
            await game.page.evaluate((records) => new Promise((resolve, reject) => {
                const open = indexedDB.open('/persistent');
                open.onsuccess = () => {
                    const transaction = open.result.transaction('FILE_DATA', 'readwrite');
                    for (const [key, record] of Object.entries(records)) {
                        const value = typeof record === 'object' && record.size
                            ? {timestamp: new Date(), mode: record.mode, contents: new Uint8Array(record.size)}
                            : typeof record === 'object' ? {...record, timestamp: new Date()} : record;
                        transaction.objectStore('FILE_DATA').put(value, key);
                    }
                    transaction.oncomplete = () => resolve();
                    transaction.onerror = () => reject(transaction.error);
                };
            }), cases);
            // Gone without a word, so that the page's own save cannot replace the records.
            await killBrowser(browser);

            browser = await launch(profile);
            game = new GamePage(await browser.newPage());
            await game.open(server.url);
            await game.waitShown('Game/Tutorial/Rules');
            assert.equal(Number(await game.text('Game/PlayArea/HiScore')), 0, 'a fresh start');
            for (const key of Object.keys(cases)) {
                assert.ok(game.messages.some((line) => line.includes(`The stored save ${key} cannot be used and was `
                    + `moved aside as ${key}.corrupt-`)), `${key}\n${game.messages.join('\n')}`);
            }
            const aside = await game.page.evaluate(() => new Promise((resolve) => {
                const open = indexedDB.open('zeroin-set-aside');
                open.onsuccess = () => {
                    const keys = open.result.transaction('records').objectStore('records').getAllKeys();
                    keys.onsuccess = () => resolve(keys.result);
                };
            }));
            assert.equal(aside.length, 3, aside.join(' '));
            assert.deepEqual(pageErrors(game), []);
            // The game saves again over what was left.
            const reached = await solveOneSet(game);
            await pauseAndResume(game);
            assert.equal(bestOf((await storedRecords(game))[gameData]), reached);
        } finally {
            await browser.close();
            profile.remove();
        }
    });

test('a second tab plays without saving and says so, then takes the saves up when the first tab goes',
    {timeout: 120000}, async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const first = new GamePage(await browser.newPage());
            await first.open(server.url);
            const second = new GamePage(await browser.newPage());
            await second.open(server.url);
            assert.equal(await first.page.evaluate(() => window.zeroin.storage), 'kept');
            assert.equal(await second.page.evaluate(() => window.zeroin.storage), 'other-tab');
            assert.equal(await noticeShown(second),
                'The game is open in another tab: progress made here is not saved.');
            await solveOneSet(second);
            await pauseAndResume(second);

            await first.page.bringToFront();
            const best = await solveOneSet(first);
            await first.page.close();
            await second.page.bringToFront();

            // The second tab reloads once the lock is free, and then keeps the saves.
            await keepsTheSaves(second);
            await second.waitShown(tile(0));
            assert.equal(Number(await second.text('Game/PlayArea/HiScore')), best);
            assert.deepEqual(pageErrors(second), []);
        } finally {
            await browser.close();
            profile.remove();
        }
    });

test('a browser that refuses storage still plays, and says once that progress is not kept', {timeout: 90000},
    async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const game = new GamePage(await browser.newPage());
            await game.page.evaluateOnNewDocument(() => {
                IDBFactory.prototype.open = () => {
                    throw new DOMException('The user denied permission to access the database.', 'SecurityError');
                };
            });
            await game.open(server.url);
            assert.equal(await game.page.evaluate(() => window.zeroin.storage), 'refused');
            assert.equal(await noticeShown(game), 'This browser keeps no progress: it is lost when the page closes.');
            assert.ok(await solveOneSet(game) > 0);
            await pauseAndResume(game);
            await pauseAndResume(game);
            assert.deepEqual(await game.page.evaluate(() => window.zeroin.storageNotices), [1]);
            assert.deepEqual(pageErrors(game), []);
        } finally {
            await browser.close();
            profile.remove();
        }
    });

test('a private window plays and saves for as long as it is open', {timeout: 90000}, async () => {
    const profile = newProfile();
    const browser = await launch(profile);
    try {
        const context = await browser.createBrowserContext();
        const game = new GamePage(await context.newPage());
        await game.open(server.url);
        const best = await solveOneSet(game);
        await pauseAndResume(game);
        assert.equal(await game.page.evaluate(() => window.zeroin.storage), 'kept');
        assert.equal(bestOf((await storedRecords(game))[gameData]), best);
        assert.deepEqual(pageErrors(game), []);
        await context.close();
    } finally {
        await browser.close();
        profile.remove();
    }
});
