// The game's page as a player's thumb sees it: screen objects found by their path in the layout, tapped
// with touch events in the middle of where they are drawn, and screenshots of what the browser shows.
import {mkdirSync, readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const buildFolder = process.env.ZEROIN_WEB_BUILD || join(here, '..', '..', 'build', 'web');
export const screensFolder = join(buildFolder, 'screens');

// What the build put in site/: each file's served name (content-hashed for the big ones) and sizes,
// by its plain name ("zeroin.wasm").
export function siteFiles() {
    return JSON.parse(readFileSync(join(buildFolder, 'site-files.json'), 'utf8'));
}

export class GamePage {
    constructor(page) {
        this.page = page;
        this.messages = [];
        page.on('console', (message) => this.messages.push(`${message.type()}: ${message.text()}`));
        page.on('pageerror', (error) => this.messages.push(`page error: ${error.message}`));
    }

    async open(url) {
        await this.page.goto(url);
        await this.page.waitForFunction(() => window.zeroin && window.zeroin.framesDrawn > 2, {timeout: 30000});
    }

    async frames() {
        return this.page.evaluate(() => window.zeroin.framesDrawn);
    }

    // Waits for this many more frames to be drawn, or for the game to sleep with nothing left to move.
    async waitFrames(count) {
        const from = await this.frames();
        await this.page.waitForFunction(
            (target) => window.zeroin.framesDrawn >= target || window.zeroin.idle, {timeout: 20000},
            from + count);
    }

    // Waits until the object's text is this one.
    async waitText(path, text, timeout = 15000) {
        const until = Date.now() + timeout;
        let found = await this.text(path);
        while (found !== text) {
            if (Date.now() > until) {
                throw new Error(`${path} reads "${found}", not "${text}"\n${this.messages.join('\n')}`);
            }
            await new Promise((resolve) => setTimeout(resolve, 50));
            found = await this.text(path);
        }
    }

    async probe(path) {
        return JSON.parse(await this.page.evaluate(
            (p) => Module.ccall('zeroin_probe', 'string', ['string'], [p]), path));
    }

    async text(path) {
        const found = await this.probe(path);
        if (!found.found || found.text === undefined) {
            throw new Error(`${path} has no text: ${JSON.stringify(found)}`);
        }
        return found.text;
    }

    async shown(path) {
        return (await this.probe(path)).shown === true;
    }

    async waitShown(path, timeout = 15000) {
        const until = Date.now() + timeout;
        while (!(await this.shown(path))) {
            if (Date.now() > until) {
                throw new Error(`${path} is not shown\n${this.messages.join('\n')}`);
            }
            await this.waitFrames(2);
        }
    }

    // The middle of the object in the page's CSS pixels, from its rectangle in canvas pixels.
    async centre(path) {
        const found = await this.probe(path);
        if (!found.found) {
            throw new Error(`no ${path}: ${found.error}`);
        }
        return this.page.evaluate((rect) => {
            const canvas = document.getElementById('canvas');
            const box = canvas.getBoundingClientRect();
            const scale = box.width / canvas.width;
            return {x: box.left + (rect.x + rect.w / 2) * scale, y: box.top + (rect.y + rect.h / 2) * scale};
        }, found);
    }

    async tap(path) {
        const {x, y} = await this.centre(path);
        await this.page.touchscreen.tap(x, y);
        await this.waitFrames(3);
    }

    async screenshot(name) {
        mkdirSync(screensFolder, {recursive: true});
        const file = join(screensFolder, `${name}.png`);
        await this.page.screenshot({path: file});
        return file;
    }

    // Every save asked for so far is in IndexedDB.
    async flushed() {
        await this.page.evaluate(() => window.zeroin.flushed());
    }
}

export function tile(i) {
    return `Game/PlayArea/Tile${i + 1}`;
}

// The tiles that add up to the target, read off the screen.
export async function solution(game) {
    const target = Number(await game.text('Game/PlayArea/Target/Number'));
    const numbers = [];
    for (let i = 0; i < 8; i += 1) {
        numbers.push(Number(await game.text(`${tile(i)}/Number`)));
    }
    for (let mask = 1; mask < 1 << numbers.length; mask += 1) {
        const picked = numbers.map((_, i) => i).filter((i) => mask & (1 << i));
        if (picked.reduce((sum, i) => sum + numbers[i], 0) === target) {
            return picked;
        }
    }
    throw new Error(`no tiles add up to ${target}: ${numbers}`);
}

// Taps tiles until the target is overshot: one bigger than what is left if there is one, else the
// biggest that does not land exactly on zero.
// While no tile takes taps (a set being dealt, a lost life's remainder on show) it waits in real time:
// a page asleep until its next timer draws no frames to wait for.
export async function overshoot(game, timeout = 30000) {
    const until = Date.now() + timeout;
    for (let taps = 0; taps < 64 && Date.now() < until;) {
        if (await game.shown('Game/Results/Continue')) {
            return;
        }
        const left = Number(await game.text('Game/PlayArea/Target/Number'));
        let pick = -1;
        let best = -Infinity;
        for (let i = 0; i < 8; i += 1) {
            const found = await game.probe(`${tile(i)}`);
            if (!found.taps) {
                continue;
            }
            const n = Number(await game.text(`${tile(i)}/Number`));
            const score = n > left ? 1000 + n : n === left ? -1 : n;
            if (score > best) {
                best = score;
                pick = i;
            }
        }
        if (pick === -1) {
            await new Promise((resolve) => setTimeout(resolve, 50));
            continue;
        }
        await game.tap(tile(pick));
        taps += 1;
    }
    throw new Error(`the play did not end\n${game.messages.join('\n')}`);
}
