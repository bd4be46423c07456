// Debian's chromium from PATH, headless, at a phone's size with touch, with a profile of its own that
// stays across restarts within one test, as a phone's browser keeps its storage.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';

export const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

function findChromium() {
    for (const name of ['chromium', 'chromium-browser']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
        } catch (absent) {
            // try the next name
        }
    }
    throw new Error('chromium is not on PATH (apt-get install chromium)');
}

export function newProfile() {
    const folder = mkdtempSync(join(tmpdir(), 'zeroin-chromium-'));
    return {folder, remove: () => rmSync(folder, {recursive: true, force: true})};
}

export async function launch(profile) {
    const args = [
        '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', `--user-data-dir=${profile.folder}`,
        // Hidden tabs must stay as a phone's would: no throttling that the test does not ask for.
        '--disable-renderer-backgrounding',
        // WebGL on the CPU where there is no GPU: the page is our own, trusted content.
        '--enable-unsafe-swiftshader',
    ];
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox'); // chromium's sandbox refuses to run as root
    }
    return puppeteer.launch({executablePath: findChromium(), args, defaultViewport: phone, headless: true});
}

// Ends the browser at once, as a phone ends a tab's process in the background: no page event runs.
export async function killBrowser(browser) {
    const child = browser.process();
    const ended = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGKILL');
    await ended;
}
