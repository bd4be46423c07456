// The page around the game: the storage kept in IndexedDB, the page's life as the game's pause and quit,
// the phone keyboard, the clipboard, links and the share sheet, the back gesture, the offline copy.
'use strict';

(() => {
    const canvas = document.getElementById('canvas');
    const typing = document.getElementById('typing');
    const status = document.getElementById('status');
    const storageRoot = '/persistent';
    // The build's names of the engine's files (content-hashed), on this script's own element.
    const builtFiles = {
        'zeroin.wasm': document.currentScript.dataset.wasm,
        'zeroin.data': document.currentScript.dataset.data,
    };

    // What the browser tests read; nothing in the game depends on it.
    const page = (window.zeroin = {
        framesDrawn: 0,
        firstFrameMs: null,
        flushes: 0,
        ready: false,
        // Resolves when every save asked for so far is in IndexedDB.
        flushed: () => (flushing ? new Promise((resolve) => flushWaiters.push(resolve)) : Promise.resolve()),
    });

    let flushing = false;
    let flushAgain = false;
    const flushWaiters = [];

    function runFlush() {
        flushing = true;
        Module.FS.syncfs(false, (error) => {
            if (error) {
                console.error('The saves could not be copied to the browser storage:', error);
            }
            if (flushAgain) {
                flushAgain = false;
                runFlush();
                return;
            }
            flushing = false;
            page.flushes += 1;
            flushWaiters.splice(0).forEach((resolve) => resolve());
        });
    }

    // IndexedDB is asynchronous, and a write begun while the tab closes may never land. So at the last
    // moments the page is sure to see (hidden, closing), the save files also go to localStorage, which
    // writes at once; the next visit takes back any copy newer than IndexedDB's, then forgets it.
    const journalPrefix = 'zeroin-save:';
    const journalLargest = 256 * 1024;

    function journalSaves() {
        const folder = `${storageRoot}/zeroin`;
        let names;
        try {
            names = Module.FS.readdir(folder);
        } catch (missing) {
            return;
        }
        for (const name of names) {
            const path = `${folder}/${name}`;
            if (!name.endsWith('.json')) {
                continue;
            }
            const stat = Module.FS.stat(path);
            if (!Module.FS.isFile(stat.mode) || stat.size > journalLargest) {
                continue;
            }
            try {
                localStorage.setItem(journalPrefix + path, JSON.stringify({
                    mtime: stat.mtime.getTime(),
                    text: Module.FS.readFile(path, {encoding: 'utf8'}),
                }));
            } catch (full) {
                console.warn('No room to keep a copy of', path);
            }
        }
    }

    // Returns whether a copy was newer than the file IndexedDB gave back.
    function takeBackJournal() {
        let restored = false;
        for (const key of Object.keys(localStorage)) {
            if (!key.startsWith(journalPrefix)) {
                continue;
            }
            const path = key.slice(journalPrefix.length);
            let copy;
            try {
                copy = JSON.parse(localStorage.getItem(key));
            } catch (damaged) {
                localStorage.removeItem(key);
                continue;
            }
            let current = -1;
            try {
                current = Module.FS.stat(path).mtime.getTime();
            } catch (missing) {
                Module.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
            }
            if (copy.mtime > current) {
                Module.FS.writeFile(path, copy.text);
                Module.FS.utime(path, copy.mtime, copy.mtime);
                restored = true;
            }
        }
        return restored;
    }

    function forgetJournal() {
        for (const key of Object.keys(localStorage)) {
            if (key.startsWith(journalPrefix)) {
                localStorage.removeItem(key);
            }
        }
    }

    // Where the cloud service is: settings.json beside the page, written by whoever serves it. Only that
    // file can change it, never the page's address, so a link cannot send a player's password elsewhere.
    async function readServiceSettings() {
        try {
            const reply = await fetch('settings.json', {cache: 'no-cache'});
            return reply.ok ? await reply.json() : {};
        } catch (offline) {
            return {};
        }
    }

    // The store links of a shared score are the deployment's too; until they are set, both name this
    // page (without its query), where the game is played.
    function applyServiceSettings(settings) {
        const file = '/assets/data/CloudBackend.json';
        const asset = JSON.parse(Module.FS.readFile(file, {encoding: 'utf8'}));
        if (typeof settings.serviceAddress === 'string') {
            asset.fields.ServiceAddress = settings.serviceAddress;
        }
        const page = new URL(location.pathname, location.origin).href;
        asset.fields.PlayStoreLink = typeof settings.playStoreLink === 'string' ? settings.playStoreLink : page;
        asset.fields.AppStoreLink = typeof settings.appStoreLink === 'string' ? settings.appStoreLink : page;
        Module.FS.writeFile(file, JSON.stringify(asset));
    }

    function copyText(text) {
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(text).catch(() => copyWithSelection(text));
        } else {
            copyWithSelection(text);
        }
    }

    function copyWithSelection(text) {
        const area = document.createElement('textarea');
        area.value = text;
        area.style.position = 'fixed';
        area.style.opacity = '0';
        document.body.appendChild(area);
        area.select();
        document.execCommand('copy');
        area.remove();
        canvas.focus({preventScroll: true});
    }

    function download(blob, name) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    async function share(text, file, link, title) {
        const message = [text, link].filter((part) => part !== '').join(' ');
        let picture = null;
        if (file !== '') {
            try {
                const name = file.slice(file.lastIndexOf('/') + 1);
                picture = new File([Module.FS.readFile(file)], name, {type: 'image/png'});
            } catch (missing) {
                console.warn('The picture to share cannot be read:', file);
            }
        }
        const files = picture ? [picture] : [];
        const data = {title: title || undefined, text: message || undefined, files};
        if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
            try {
                await navigator.share(data);
                return;
            } catch (error) {
                if (error.name === 'AbortError') {
                    return; // the player closed the share sheet
                }
            }
        }
        if (message !== '') {
            copyText(message);
        }
        if (picture) {
            download(picture, picture.name);
        }
    }

    let typingWanted = false;
    // One space stays in the hidden field, so that a phone keyboard's backspace has something to delete
    // and reports it; the game's field holds the real text.
    function resetTyping() {
        typing.value = ' ';
        typing.setSelectionRange(1, 1);
    }

    function setTyping(on) {
        typingWanted = on;
        if (on) {
            resetTyping();
            typing.focus({preventScroll: true});
        } else {
            typing.blur();
        }
    }

    function typeText(text) {
        if (page.ready && text) {
            Module.ccall('zeroin_text_typed', null, ['string'], [text]);
        }
    }

    function call(name, ...values) {
        if (page.ready) {
            Module['_' + name](...values);
        }
    }

    // The phone keyboard types into the hidden field; its text goes to the game's focused field. Its keys
    // stay away from SDL's own keyboard handling, so nothing is typed twice.
    typing.addEventListener('beforeinput', (event) => {
        if (event.inputType === 'insertCompositionText') {
            return; // a word being composed cannot be refused; it is typed when composed
        }
        event.preventDefault();
        if (event.inputType.startsWith('insert')) {
            typeText(event.data);
        } else if (event.inputType.startsWith('deleteContentBackward')) {
            call('zeroin_key', 1);
        }
    });
    typing.addEventListener('compositionend', (event) => {
        typeText(event.data);
        resetTyping();
    });
    typing.addEventListener('keydown', (event) => {
        event.stopPropagation();
        const keys = {Escape: 0, Backspace: 1, Tab: 2};
        if (event.key in keys) {
            event.preventDefault();
            call('zeroin_key', keys[event.key]);
        }
    });
    for (const type of ['keyup', 'keypress']) {
        typing.addEventListener(type, (event) => event.stopPropagation());
    }

    // The back gesture or key of a phone: one history entry stays ahead of the game, and going back to it
    // is the game's back button.
    history.replaceState({zeroin: 'base'}, '');
    history.pushState({zeroin: 'game'}, '');
    window.addEventListener('popstate', () => {
        history.pushState({zeroin: 'game'}, '');
        call('zeroin_key', 0);
    });

    // Hidden is the game's pause, which saves; a page closing for good is its quit, which saves too.
    document.addEventListener('visibilitychange', () => {
        call('zeroin_page_visible', document.hidden ? 0 : 1);
        if (document.hidden && page.ready) {
            journalSaves();
        }
    });
    window.addEventListener('pagehide', (event) => {
        if (!event.persisted) {
            call('zeroin_page_closing');
        }
        if (page.ready) {
            journalSaves();
        }
    });

    // Once the game runs, every file it needs is in the browser's HTTP cache, where the worker's install
    // takes its copies from: registered earlier, it would download them a second time.
    function keepOfflineCopy() {
        if ('serviceWorker' in navigator && window.isSecureContext) {
            navigator.serviceWorker.register('service-worker.js').catch((error) => {
                console.warn('No offline copy:', error);
            });
        }
    }

    window.Module = {
        canvas,
        preRun: [
            () => {
                Module.FS.mkdir(storageRoot);
                Module.FS.mount(Module.FS.filesystems.IDBFS, {}, storageRoot);
                Module.addRunDependency('zeroin-storage');
                Module.FS.syncfs(true, (error) => {
                    if (error) {
                        console.error('The saves could not be read from the browser storage:', error);
                    }
                    if (takeBackJournal()) {
                        Module.FS.syncfs(false, (failed) => {
                            if (!failed) {
                                forgetJournal();
                            }
                            Module.removeRunDependency('zeroin-storage');
                        });
                        return;
                    }
                    forgetJournal();
                    Module.removeRunDependency('zeroin-storage');
                });
                Module.addRunDependency('zeroin-settings');
                readServiceSettings().then((settings) => {
                    try {
                        applyServiceSettings(settings);
                    } catch (error) {
                        console.error('settings.json cannot be applied:', error);
                    }
                    Module.removeRunDependency('zeroin-settings');
                });
                if (navigator.storage && navigator.storage.persist) {
                    navigator.storage.persist().catch(() => {});
                }
            },
        ],
        onRuntimeInitialized: () => {
            page.ready = true;
            keepOfflineCopy();
        },
        locateFile: (name, folder) => folder + (builtFiles[name] || name),
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        zeroinFlushStorage: () => {
            if (flushing) {
                flushAgain = true;
            } else {
                runFlush();
            }
        },
        zeroinCopyText: copyText,
        zeroinOpenLink: (url) => window.open(url, '_blank', 'noopener'),
        zeroinShare: (text, file, link, title) => {
            share(text, file, link, title);
        },
        zeroinSetTyping: setTyping,
        // Phones buzz; a browser without a motor (or without the call) does nothing.
        zeroinVibrate: (pattern) => {
            if (typeof navigator.vibrate === 'function') {
                try {
                    navigator.vibrate(pattern);
                } catch (error) {
                    console.warn('vibrate:', error);
                }
            }
        },
        zeroinPrefersReducedMotion: () =>
            typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches,
        zeroinShowFailure: (text) => {
            status.textContent = 'Zero In cannot start: ' + text;
            status.style.display = 'flex';
        },
        zeroinFrameDrawn: () => {
            page.framesDrawn += 1;
            if (page.firstFrameMs === null) {
                page.firstFrameMs = performance.now();
                status.style.display = 'none';
            }
            if (typingWanted && document.activeElement !== typing) {
                typing.focus({preventScroll: true});
            }
        },
    };
})();
