// What the page asks of WebGL: nothing at all while nothing moves, and a read of the canvas only when a
// screenshot is shared. The context's methods are wrapped before the game makes its context.
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, newProfile} from './browser.mjs';
import {buildFolder, GamePage} from './game-page.mjs';
import {startStaticServer} from './static-server.mjs';

const site = join(buildFolder, 'site');
const nowhere = {serviceAddress: 'http://127.0.0.1:9'};

let server;
before(async () => {
    server = await startStaticServer(site, {settings: nowhere});
});
after(async () => {
    await server.close();
});

function countWebGlCalls() {
    window.webglCalls = {};
    const count = (prototype, name, kind) => {
        const original = prototype[name];
        if (typeof original !== 'function') {
            return;
        }
        prototype[name] = function counted(...args) {
            window.webglCalls[kind] = (window.webglCalls[kind] || 0) + 1;
            return original.apply(this, args);
        };
    };
    for (const prototype of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
        count(prototype, 'readPixels', 'readback');
        for (const name of ['drawArrays', 'drawElements', 'clear']) {
            count(prototype, name, 'draw');
        }
    }
    for (const name of ['toDataURL', 'toBlob']) {
        count(HTMLCanvasElement.prototype, name, 'readback');
    }
}

// The calls made over one second of the page's life.
async function overOneSecond(game) {
    const calls = () => game.page.evaluate(() => ({...window.webglCalls, frames: window.zeroin.framesDrawn}));
    const from = await calls();
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const to = await calls();
    const delta = {};
    for (const kind of ['draw', 'readback', 'frames']) {
        delta[kind] = (to[kind] || 0) - (from[kind] || 0);
    }
    return delta;
}

test('a still screen draws nothing and reads nothing back; a share reads the canvas, once', {timeout: 90000},
    async () => {
        const profile = newProfile();
        const browser = await launch(profile);
        try {
            const game = new GamePage(await browser.newPage());
            await game.page.evaluateOnNewDocument(countWebGlCalls);
            await game.open(server.url);
            await game.waitShown('Game/Tutorial/Rules');
            const attributes = await game.page.evaluate(
                () => document.getElementById('canvas').getContext('webgl').getContextAttributes());
            assert.equal(attributes.preserveDrawingBuffer, false, 'the browser may drop each frame once shown');

            // The tutorial, once its fade-in is over, holds still; the frames still run.
            let still = await overOneSecond(game);
            for (let tries = 0; tries < 10 && still.draw > 0; tries += 1) {
                still = await overOneSecond(game);
            }
            assert.equal(still.draw, 0, 'nothing is drawn');
            assert.equal(still.readback, 0, 'nothing is read back');
            // Idle means idle: no animation frame is stepped while nothing moves and no timer is due.
            let idle = await overOneSecond(game);
            for (let tries = 0; tries < 10 && idle.frames > 0; tries += 1) {
                idle = await overOneSecond(game);
            }
            assert.equal(idle.frames, 0, 'the game sleeps');
            assert.equal(await game.page.evaluate(() => window.zeroin.idle), true);
            assert.equal(await game.page.evaluate(() => window.webglCalls.readback || 0), 0,
                'no frame so far was read back');

            // A tap changes the screen: the game wakes at once, draws it, and then holds still again.
            const before = await game.frames();
            await game.tap('Game/Tutorial/Back');
            assert.ok((await game.frames()) > before, 'the tap woke the game');
            await game.waitShown('Game/GameMenu/Share');
            await game.page.evaluate(() => {
                window.open = () => null;
            });
            await game.tap('Game/GameMenu/Share');
            await game.waitShown('Game/ShareNotice/Text');
            const reads = await game.page.evaluate(() => window.webglCalls.readback || 0);
            assert.equal(reads, 1, 'the shared picture is the one read of the canvas');
            let after = await overOneSecond(game);
            for (let tries = 0; tries < 20 && after.draw > 0; tries += 1) {
                after = await overOneSecond(game);
            }
            assert.equal(after.draw, 0, 'the game menu holds still once its animations end');
            assert.equal(after.readback, 0);
        } finally {
            await browser.close();
            profile.remove();
        }
    });
