// Names in the scripts the page's own fonts lack: the font slice that draws them is fetched the first
// time a text needs it, once, and never while every text is Latin.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, newProfile} from './browser.mjs';
import {buildFolder, GamePage, overshoot, solution, tile} from './game-page.mjs';
import {startLiveServer} from './live-server.mjs';
import {startStaticServer} from './static-server.mjs';

const site = join(buildFolder, 'site');
const nowhere = {serviceAddress: 'http://127.0.0.1:9'};
const field = 'Game/MainMenu/SignIn/DisplayName';
const otherField = 'Game/MainMenu/SignIn/Email';
const slices = JSON.parse(readFileSync(join(site, 'fonts', 'slices.json'), 'utf8')).slices;

let server;
before(async () => {
    server = await startStaticServer(site, {settings: nowhere});
});
after(async () => {
    await server.close();
});

// The slice file that draws a character, as the game finds it.
function sliceOf(character) {
    const point = character.codePointAt(0);
    const found = slices.find((slice) => slice.ranges.some(([first, last]) => point >= first && point <= last));
    assert.ok(found, `no slice draws U+${point.toString(16)}`);
    return found.file;
}

// Every request the page makes for a font slice, straight from the page (not answered by the worker),
// each held until the test lets it go when `hold` is set.
async function watchSlices(page, {hold = false} = {}) {
    const seen = [];
    const held = [];
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (request) => {
        const path = new URL(request.url()).pathname;
        if (!path.startsWith('/fonts/')) {
            request.continue();
            return;
        }
        seen.push(path.slice('/fonts/'.length));
        if (hold) {
            held.push(request);
        } else {
            request.continue();
        }
    });
    return {seen, release: () => held.splice(0).forEach((request) => request.continue())};
}

async function openSignIn(game) {
    await game.open(server.url);
    await game.waitShown('Game/Tutorial/Back');
    await game.tap('Game/Tutorial/Back');
    await game.waitShown(tile(0));
    await game.tap('Game/GameMenu/Settings');
    await game.waitShown('Game/MainMenu/Account');
    await game.tap('Game/MainMenu/Account');
    await game.waitShown(field);
}

// The field's text, typed as the phone keyboard types it, replacing what was there.
async function typeName(game, name) {
    await game.tap(field);
    const old = [...(await game.text(field))].length;
    await game.page.evaluate((count, text) => {
        for (let i = 0; i < count; i += 1) {
            Module._zeroin_key(1);
        }
        Module.ccall('zeroin_text_typed', null, ['string'], [text]);
    }, old, name);
    // The focus goes to the next field, so that the blinking caret is not in the pictures of this one.
    await game.tap(otherField);
    assert.equal(await game.text(field), name);
}

// An object as the browser shows it (the name field unless told), as RGBA bytes: a screenshot of it,
// decoded by the browser.
// `like` gives the size of another's, so that two rows can be compared pixel by pixel.
async function fieldPixels(game, path = field, like = null) {
    const found = await game.probe(path);
    const clip = await game.page.evaluate((rect) => {
        const canvas = document.getElementById('canvas');
        const box = canvas.getBoundingClientRect();
        const scale = box.width / canvas.width;
        return {x: Math.round(box.left + rect.x * scale), y: Math.round(box.top + rect.y * scale),
                width: Math.floor(rect.w * scale), height: Math.floor(rect.h * scale)};
    }, found);
    if (like) {
        clip.width = like.clip.width;
        clip.height = like.clip.height;
    }
    const png = await game.page.screenshot({clip, encoding: 'base64'});
    const data = await game.page.evaluate(async (source) => {
        const image = new Image();
        image.src = `data:image/png;base64,${source}`;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return Array.from(context.getImageData(0, 0, image.width, image.height).data);
    }, png);
    return {data, clip};
}

function differingPixels(a, b) {
    assert.equal(a.data.length, b.data.length);
    let count = 0;
    for (let i = 0; i < a.data.length; i += 4) {
        const step = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) +
            Math.abs(a.data[i + 2] - b.data[i + 2]);
        count += step > 48 ? 1 : 0;
    }
    return count;
}

// Waits until the field no longer looks as `before` does: the slice has come and the text is drawn again.
async function waitRedrawn(game, before, what, path = field) {
    const until = Date.now() + 20000;
    for (;;) {
        await game.waitFrames(2);
        const now = await fieldPixels(game, path);
        const changed = differingPixels(before, now);
        if (changed > 100) {
            return changed;
        }
        if (Date.now() > until) {
            throw new Error(`${what} is still drawn as it was without its font\n${game.messages.join('\n')}`);
        }
    }
}

// No font draws this private-use character: a text of it is drawn as the main font's boxes.
const undrawn = String.fromCodePoint(0x10FFFD);

// Waits a few frames for the page to ask for what it needs, held.
async function settle(game, seen, count) {
    const until = Date.now() + 10000;
    while (seen.length < count && Date.now() < until) {
        await game.waitFrames(2);
    }
    await game.waitFrames(5);
}

test('Chinese, Devanagari and Arabic names fetch their font slices once, then draw in them instead of boxes',
    {timeout: 120000}, async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const page = await browser.newPage();
            const slicesSeen = await watchSlices(page, {hold: true});
            const game = new GamePage(page);
            await openSignIn(game);
            assert.deepEqual(slicesSeen.seen, [], 'no slice before a text needs one');

            // DejaVu draws no CJK or Devanagari, so those names need their slices. Whether it draws Arabic
            // depends on the glyphs the build keeps in it: the Arabic name may need its slice or none.
            for (const [name, exact] of [['王小明', true], ['अनिल', true], ['علي', false]]) {
                const wanted = [...new Set([...name].map(sliceOf))].sort();
                await typeName(game, undrawn.repeat([...name].length));
                await game.waitFrames(5);
                const boxes = await fieldPixels(game);
                assert.deepEqual(slicesSeen.seen, [], 'a character no slice draws fetches nothing');

                await typeName(game, name);
                await settle(game, slicesSeen.seen, exact ? wanted.length : 1);
                const asked = [...slicesSeen.seen].sort();
                if (exact) {
                    assert.deepEqual(asked, wanted, `${name} asks for its slices`);
                } else {
                    assert.ok(asked.every((file) => wanted.includes(file)), `${name} asks for ${asked}`);
                }
                if (asked.length > 0) {
                    // Until its slice comes, the name is drawn as the boxes of a character without a font.
                    assert.ok(differingPixels(boxes, await fieldPixels(game)) < 20, `${name} waits in boxes`);
                }
                slicesSeen.release();
                await waitRedrawn(game, boxes, name);
                await game.screenshot(`name-${wanted[0].replace('.ttf', '')}`);
                slicesSeen.seen.length = 0;
            }

            // Typed again, and with more characters of the same slices, the names fetch nothing more.
            await typeName(game, '王小明王');
            await typeName(game, 'अनिल अनिल');
            await typeName(game, 'علي علي');
            await game.waitFrames(10);
            assert.deepEqual(slicesSeen.seen, [], 'a slice is fetched once');
        } finally {
            await browser.close();
            profile.remove();
        }
    });

test('a session with Latin texts only fetches no font slice', {timeout: 120000}, async () => {
    const profile = newProfile();
    const browser = await launch(profile);
    try {
        const page = await browser.newPage();
        const slicesSeen = await watchSlices(page);
        const game = new GamePage(page);
        await game.open(server.url);
        await game.waitShown('Game/Tutorial/Back');
        await game.tap('Game/Tutorial/Back');
        await game.waitShown(tile(0));
        for (const i of await solution(game)) {
            await game.tap(tile(i));
        }
        await overshoot(game);
        await game.waitShown('Game/Results/Continue');
        await game.tap('Game/Results/Continue');
        await game.waitShown('Game/GameMenu/Settings', 20000);
        await game.tap('Game/GameMenu/Settings');
        await game.waitShown('Game/MainMenu/Account');
        await game.tap('Game/MainMenu/Account');
        await game.waitShown(field);
        await typeName(game, 'Ann Lee');
        await game.waitFrames(10);
        assert.deepEqual(slicesSeen.seen, []);
    } finally {
        await browser.close();
        profile.remove();
    }
});

// A player registered on the server, with a best score on the classic leaderboard.
async function registerPlayer(server, displayName, score, n) {
    const register = await fetch(`${server.origin}/v1/register`, {
        method: 'POST',
        headers: {'Content-Type': 'application/json'},
        body: JSON.stringify({userName: `player${n}@example.com`, password: 'correct horse', displayName}),
    });
    assert.equal(register.status, 200, await register.clone().text());
    const {authToken} = await register.json();
    const submitted = await fetch(`${server.origin}/v1/event`, {
        method: 'POST',
        headers: {'Content-Type': 'application/json', Authorization: `Bearer ${authToken}`},
        body: JSON.stringify({eventKey: 'SUBMITSCORELEADERBOARD_CLASSIC', attributes: {SCORE: score}}),
    });
    assert.equal(submitted.status, 200, await submitted.text());
}

async function typeInto(game, path, text) {
    await game.tap(path);
    await game.page.evaluate((typed) => Module.ccall('zeroin_text_typed', null, ['string'], [typed]), text);
    await game.waitFrames(2);
}

test('the leaderboard draws a Chinese and an Arabic name in their own letters, each slice asked for once',
    {timeout: 180000}, async () => {
        const settings = {};
        const page = await startStaticServer(site, {settings});
        // The rows are seeded with bare scores, which only an operator's setting ranks.
        const live = await startLiveServer(['--allow-origin', page.url.replace(/\/$/, ''), '--unverified-scores', 'accept']);
        settings.serviceAddress = live.origin;
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const chinese = '王小明';
            const arabic = 'علي';
            await registerPlayer(live, chinese, 900, 1);
            await registerPlayer(live, arabic, 800, 2);
            // The same number of characters as the Arabic name, none of which any font draws.
            await registerPlayer(live, undrawn.repeat([...arabic].length), 700, 3);

            const tab = await browser.newPage();
            const slicesSeen = await watchSlices(tab, {hold: true});
            const game = new GamePage(tab);
            await game.open(page.url);
            await game.waitShown('Game/Tutorial/Back');
            await game.tap('Game/Tutorial/Back');
            await game.waitShown(tile(0));
            await game.tap('Game/GameMenu/Settings');
            await game.waitShown('Game/MainMenu/Account');
            await game.tap('Game/MainMenu/Account');
            const submit = 'Game/MainMenu/SignIn/Submit';
            const until = Date.now() + 60000;
            while (!(await game.probe(submit)).taps && Date.now() < until) {
                await game.waitFrames(5);
            }
            await typeInto(game, field, 'Ann');
            await typeInto(game, otherField, 'ann@example.com');
            await typeInto(game, 'Game/MainMenu/SignIn/Password', 'correct horse');
            await game.tap(submit);
            const signedIn = Date.now() + 60000;
            while ((await game.text('Game/MainMenu/SignIn/Status')) !== 'SIGN IN SUCCESS, ALL GOOD!' &&
                   Date.now() < signedIn) {
                await game.waitFrames(5);
            }
            await game.page.waitForFunction(() => document.activeElement !== document.getElementById('typing'),
                {timeout: 60000});
            await game.page.evaluate(() => history.back());
            await game.waitShown('Game/GameMenu/Leaderboards', 30000);
            await game.tap('Game/GameMenu/Leaderboards');
            const rows = 'Game/Leaderboards/Entries';
            const shownUntil = Date.now() + 60000;
            while ((await game.probe(`${rows}/Row1/Name`)).text !== chinese && Date.now() < shownUntil) {
                await game.waitFrames(5);
            }
            assert.equal(await game.text(`${rows}/Row1/Name`), chinese);
            assert.equal(await game.text(`${rows}/Row2/Name`), arabic);

            const wanted = [...new Set([...chinese].map(sliceOf))].sort();
            await settle(game, slicesSeen.seen, wanted.length);
            const asked = [...slicesSeen.seen].sort();
            assert.deepEqual(asked.filter((file) => file.startsWith('cjk-')), wanted, 'the Chinese name asks');
            assert.ok(asked.every((file) => wanted.includes(file) || file === sliceOf(arabic[0])), `${asked}`);
            const boxes = await fieldPixels(game, `${rows}/Row1/Name`);
            slicesSeen.release();
            await waitRedrawn(game, boxes, chinese, `${rows}/Row1/Name`);
            await game.waitFrames(10);
            // The Arabic name is not drawn as the boxes of as many characters without a font.
            const withoutFont = await fieldPixels(game, `${rows}/Row3/Name`);
            const drawn = await fieldPixels(game, `${rows}/Row2/Name`, withoutFont);
            assert.ok(differingPixels(withoutFont, drawn) > 100, 'the Arabic name is drawn in its letters');
            await game.screenshot('leaderboard-scripts');
            const before = slicesSeen.seen.length;
            await game.waitFrames(20);
            assert.equal(slicesSeen.seen.length, before, 'each slice is asked for once');
        } finally {
            await browser.close();
            profile.remove();
            await live.stop();
            await page.close();
        }
    });
