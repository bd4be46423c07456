// The web build against the real zeroin-server on loopback: the page on one origin calling the service
// on another through CORS, and the server serving the page itself from its web root.
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {connect, createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {launch, newProfile} from './browser.mjs';
import {buildFolder, GamePage, siteFiles, solution, overshoot, tile} from './game-page.mjs';
import {startLiveServer} from './live-server.mjs';
import {startStaticServer} from './static-server.mjs';

const site = join(buildFolder, 'site');
const password = 'correct horse';
const status = 'Game/MainMenu/SignIn/Status';
const submit = 'Game/MainMenu/SignIn/Submit';

async function waitUntil(condition, what, timeout = 30000) {
    const until = Date.now() + timeout;
    while (!(await condition())) {
        if (Date.now() > until) {
            throw new Error(`timed out waiting for ${what}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

// Taps a text field, which brings up the phone's keyboard (the page's hidden input), and types on it.
async function typeInto(game, field, text) {
    await game.tap(field);
    await game.page.waitForFunction(() => document.activeElement === document.getElementById('typing'));
    await game.page.keyboard.type(text);
    await game.waitFrames(2);
}

// Leaves the menu for the play waiting in the game menu. That play was dealt on the device's own seed
// before the sign-in; the service's ticket deals it again, so it is played once the ticket has come.
async function backToTheTicketedPlay(game) {
    const ticketed = game.page.waitForResponse((r) => r.url().endsWith('/v1/play/start'), {timeout: 60000});
    await game.page.evaluate(() => history.back());
    await game.waitShown(tile(0));
    await ticketed;
    await game.waitFrames(10);
}

// Signs a new player in from the menu and goes back to the play, dealt from the service's ticket.
async function signIn(game, name, email) {
    await game.waitShown('Game/Tutorial/Back');
    await game.tap('Game/Tutorial/Back');
    await game.tap('Game/GameMenu/Settings');
    await game.waitShown('Game/MainMenu/Account');
    await game.tap('Game/MainMenu/Account');
    await waitUntil(async () => (await game.probe(submit)).taps, 'the sign-in button');
    await typeInto(game, 'Game/MainMenu/SignIn/DisplayName', name);
    await typeInto(game, 'Game/MainMenu/SignIn/Email', email);
    await typeInto(game, 'Game/MainMenu/SignIn/Password', password);
    await game.tap(submit);
    await waitUntil(async () => (await game.text(status)) === 'SIGN IN SUCCESS, ALL GOOD!', 'the sign-in', 60000);
    await backToTheTicketedPlay(game);
}

test('the server answers a browser\'s preflight only for the configured origins', {timeout: 30000}, async () => {
    const server = await startLiveServer(['--allow-origin', 'http://127.0.0.1:1234']);
    try {
        const preflight = (origin) => fetch(`${server.origin}/auth/login`, {
            method: 'OPTIONS',
            headers: {Origin: origin, 'Access-Control-Request-Method': 'POST',
                      'Access-Control-Request-Headers': 'authorization, content-type'},
        });
        const allowed = await preflight('http://127.0.0.1:1234');
        assert.equal(allowed.status, 204);
        assert.equal(allowed.headers.get('access-control-allow-origin'), 'http://127.0.0.1:1234');
        assert.match(allowed.headers.get('access-control-allow-headers'), /Authorization/);
        assert.match(allowed.headers.get('access-control-allow-methods'), /POST/);

        const refused = await preflight('http://attacker.example');
        assert.equal(refused.status, 403);
        assert.equal(refused.headers.get('access-control-allow-origin'), null);

        const health = await fetch(`${server.origin}/health`, {headers: {Origin: 'http://127.0.0.1:1234'}});
        assert.equal(health.status, 200);
        assert.equal(health.headers.get('access-control-allow-origin'), 'http://127.0.0.1:1234');
        const other = await fetch(`${server.origin}/health`, {headers: {Origin: 'http://attacker.example'}});
        assert.equal(other.headers.get('access-control-allow-origin'), null);
    } finally {
        await server.stop();
    }
});

test('a player signs in by the phone keyboard, plays, and sees the leaderboard from another origin',
    {timeout: 180000}, async () => {
        const settings = {};
        const page = await startStaticServer(site, {settings});
        const server = await startLiveServer(['--allow-origin', page.url.replace(/\/$/, '')]);
        settings.serviceAddress = server.origin;
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const game = new GamePage(await browser.newPage());
            await game.open(page.url);
            await game.waitShown('Game/Tutorial/Back');
            await game.tap('Game/Tutorial/Back');
            await game.waitShown(tile(0));

            await game.tap('Game/GameMenu/Settings');
            await game.waitShown('Game/MainMenu/Account');
            await game.tap('Game/MainMenu/Account');
            await waitUntil(async () => (await game.probe(submit)).taps, 'the sign-in button');
            // A phone keyboard's backspace arrives as an input event, a hardware key's as a key.
            await typeInto(game, 'Game/MainMenu/SignIn/DisplayName', 'Anx');
            await game.page.evaluate(() => document.getElementById('typing').dispatchEvent(
                new InputEvent('beforeinput', {inputType: 'deleteContentBackward', cancelable: true})));
            await game.page.keyboard.type('n');
            await typeInto(game, 'Game/MainMenu/SignIn/Email', 'ann@example.comm');
            await game.page.keyboard.press('Backspace');
            await game.waitFrames(2);
            assert.equal(await game.text('Game/MainMenu/SignIn/DisplayName'), 'Ann');
            assert.equal(await game.text('Game/MainMenu/SignIn/Email'), 'ann@example.com');
            await typeInto(game, 'Game/MainMenu/SignIn/Password', password);
            await game.screenshot('sign-in');
            await game.tap(submit);
            await waitUntil(async () => (await game.text(status)) === 'SIGN IN SUCCESS, ALL GOOD!',
                'the sign-in', 60000);
            await game.page.waitForFunction(() => document.activeElement !== document.getElementById('typing'));

            // The phone's back gesture leaves the menu.
            await backToTheTicketedPlay(game);

            for (const i of await solution(game)) {
                await game.tap(tile(i));
            }
            await overshoot(game);
            await game.waitShown('Game/Results/Continue');
            // Read once the play is over: a set's points reach the score panel a few frames after its tap.
            const score = await game.text('Game/PlayArea/Score');
            await game.tap('Game/Results/Continue');
            await game.waitShown('Game/GameMenu/Leaderboards', 20000);

            await game.tap('Game/GameMenu/Leaderboards');
            const row = 'Game/Leaderboards/Entries/Row1';
            await waitUntil(async () => (await game.probe(`${row}/Name`)).text === 'Ann', 'the leaderboard', 60000);
            assert.equal(await game.text(`${row}/Score`), score);
            await game.waitFrames(20);
            await game.screenshot('leaderboards');
        } finally {
            await browser.close();
            profile.remove();
            await server.stop();
            await page.close();
        }
    });

test('a player\'s kept play is watched from the leaderboard, tap by tap, to its score', {timeout: 180000},
    async () => {
        const settings = {};
        const page = await startStaticServer(site, {settings});
        const server = await startLiveServer(['--allow-origin', page.url.replace(/\/$/, '')]);
        settings.serviceAddress = server.origin;
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const game = new GamePage(await browser.newPage());
            await game.open(page.url);
            await signIn(game, 'Ann', 'ann@example.com');
            for (const i of await solution(game)) {
                await game.tap(tile(i));
            }
            await overshoot(game);
            await game.waitShown('Game/Results/Continue');
            const score = await game.text('Game/PlayArea/Score');
            await game.tap('Game/Results/Continue');
            await game.waitShown('Game/GameMenu/Leaderboards', 20000);
            await game.tap('Game/GameMenu/Leaderboards');
            const row = 'Game/Leaderboards/Entries/Row1';
            await waitUntil(async () => (await game.probe(`${row}/Name`)).text === 'Ann', 'the leaderboard', 60000);

            await game.tap(row);
            await game.waitShown('Game/Leaderboards/Watch/Board/Target', 30000);
            assert.equal(await game.text('Game/Leaderboards/Watch/Board/Score'), '0');
            await game.tap('Game/Leaderboards/Watch/Speed');
            assert.equal(await game.text('Game/Leaderboards/Watch/Speed/Label'), '4×');
            await waitUntil(async () => (await game.text('Game/Leaderboards/Watch/Board/Score')) === score,
                'the watched play to reach its score', 60000);
            await game.screenshot('watch');
            await game.tap('Game/Leaderboards/Watch/Back');
            await game.waitShown(row);
        } finally {
            await browser.close();
            profile.remove();
            await server.stop();
            await page.close();
        }
    });

test('the server serves the web build itself, compressed, and the page talks to it on its own origin',
    {timeout: 90000}, async () => {
        const root = mkdtempSync(join(tmpdir(), 'zeroin-web-root-'));
        cpSync(site, root, {recursive: true});
        const server = await startLiveServer(['--web-root', root]);
        writeFileSync(join(root, 'settings.json'), JSON.stringify({serviceAddress: server.origin}));
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const wasm = await fetch(`${server.origin}/${siteFiles()['zeroin.wasm'].name}`, {headers: {'Accept-Encoding': 'gzip'}});
            assert.equal(wasm.status, 200);
            assert.equal(wasm.headers.get('content-encoding'), 'gzip');
            assert.equal(wasm.headers.get('content-type'), 'application/wasm');
            const outside = await fetch(`${server.origin}/..%2f..%2fetc/passwd`);
            assert.notEqual(outside.status, 200);

            const game = new GamePage(await browser.newPage());
            await game.open(`${server.origin}/`);
            await game.waitShown('Game/Tutorial/Back');
            await game.tap('Game/Tutorial/Back');
            await game.tap('Game/GameMenu/Settings');
            await game.waitShown('Game/MainMenu/Account');
            await game.tap('Game/MainMenu/Account');
            await waitUntil(async () => (await game.probe(submit)).taps, 'the service');
            await game.screenshot('served-by-the-server');
        } finally {
            await browser.close();
            profile.remove();
            await server.stop();
            rmSync(root, {recursive: true, force: true});
        }
    });

test('the cloud features come back once the server answers', {timeout: 120000}, async () => {
    // A free port for the server that is not there yet.
    const probe = createServer();
    await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
    const port = probe.address().port;
    await new Promise((resolve) => probe.close(resolve));

    const settings = {serviceAddress: `http://127.0.0.1:${port}`};
    const page = await startStaticServer(site, {settings});
    const profile = newProfile();
    const browser = await launch(profile);
    let server = null;
    try {
        const game = new GamePage(await browser.newPage());
        await game.open(page.url);
        await game.waitShown('Game/Tutorial/Back');
        await game.tap('Game/Tutorial/Back');
        await game.tap('Game/GameMenu/Settings');
        await game.waitShown('Game/MainMenu/Account');
        await game.tap('Game/MainMenu/Account');
        await game.waitShown(submit);
        await game.waitFrames(30);
        assert.equal((await game.probe(submit)).taps, false, 'no server, no sign-in');

        server = await startLiveServer(['--port', String(port), '--allow-origin', page.url.replace(/\/$/, '')]);
        await waitUntil(async () => (await game.probe(submit)).taps, 'the service', 60000);
    } finally {
        await browser.close();
        profile.remove();
        if (server) {
            await server.stop();
        }
        await page.close();
    }
});

// Passes connections on to the server until told to hang: from then on every connection is taken and
// never answered, as a server that has stopped responding does.
async function startHangingProxy(origin) {
    const target = new URL(origin);
    const open = new Set();
    const proxy = {hanging: false};
    const server = createServer((client) => {
        open.add(client);
        client.on('close', () => open.delete(client));
        client.on('error', () => {});
        if (proxy.hanging) {
            return;
        }
        const upstream = connect(Number(target.port), target.hostname);
        upstream.on('error', () => client.destroy());
        open.add(upstream);
        upstream.on('close', () => open.delete(upstream));
        client.pipe(upstream).pipe(client);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    proxy.origin = `http://127.0.0.1:${server.address().port}`;
    proxy.hang = () => {
        proxy.hanging = true;
        open.forEach((socket) => socket.destroy());
    };
    proxy.close = () => new Promise((resolve) => {
        open.forEach((socket) => socket.destroy());
        server.close(resolve);
    });
    return proxy;
}

test('hiding and closing the tab save on the device at once while the server hangs', {timeout: 180000},
    async () => {
        const settings = {};
        const page = await startStaticServer(site, {settings});
        const server = await startLiveServer(['--allow-origin', page.url.replace(/\/$/, '')]);
        const proxy = await startHangingProxy(server.origin);
        settings.serviceAddress = proxy.origin;
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            let game = new GamePage(await browser.newPage());
            await game.open(page.url);
            await signIn(game, 'Bea', 'bea@example.com');
            proxy.hang();
            for (const i of await solution(game)) {
                await game.tap(tile(i));
            }
            await game.waitFrames(3);
            const best = await game.text('Game/PlayArea/HiScore');
            assert.ok(Number(best) > 0);

            // Hidden: the pause's save reaches IndexedDB without waiting for the server.
            const flushes = await game.page.evaluate(() => window.zeroin.flushes);
            const other = await browser.newPage();
            await other.bringToFront();
            await game.page.waitForFunction((n) => window.zeroin.flushes > n, {polling: 50, timeout: 3000},
                flushes);
            const stored = await game.page.evaluate(() => new Promise((resolve, reject) => {
                const open = indexedDB.open('/persistent');
                open.onerror = () => reject(open.error);
                open.onsuccess = () => {
                    const store = open.result.transaction('FILE_DATA').objectStore('FILE_DATA');
                    const record = store.get('/persistent/zeroin/GameData.json');
                    record.onsuccess = () => resolve(new TextDecoder().decode(record.result.contents));
                };
            }));
            assert.match(stored, new RegExp(`"HiScore": ${best}\\b`));

            // Closed, and opened again with the server still hanging: the play is there.
            await game.page.close();
            game = new GamePage(await browser.newPage());
            await game.open(page.url);
            await game.waitShown(tile(0));
            assert.equal(await game.text('Game/PlayArea/HiScore'), best);
        } finally {
            await browser.close();
            profile.remove();
            await proxy.close();
            await server.stop();
            await page.close();
        }
    });
