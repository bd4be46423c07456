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
        // Whether the game sleeps: nothing moves and no step is due, so no animation frame is asked for.
        idle: false,
        firstFrameMs: null,
        flushes: 0,
        // 'kept' in IndexedDB; 'refused' by the browser; 'other-tab' while another tab of the game keeps it.
        storage: 'kept',
        // The storage notices the game was asked to show (0 full, 1 refused, 2 another tab).
        storageNotices: [],
        ready: false,
        // Resolves when every save asked for so far is in IndexedDB.
        flushed: () => (flushing ? new Promise((resolve) => flushWaiters.push(resolve)) : Promise.resolve()),
        // Whether a copy to IndexedDB is running now.
        saving: () => flushing,
    });

    let flushing = false;
    let flushAgain = false;
    const flushWaiters = [];

    // Told once each, in the game's words (app/web/WebMain.cpp); kept until the game draws its first frame.
    const notices = {full: 0, refused: 1, otherTab: 2};
    const noticesDue = [];
    function tellGame(notice) {
        if (page.storageNotices.includes(notice)) {
            return;
        }
        page.storageNotices.push(notice);
        noticesDue.push(notice);
        if (page.firstFrameMs !== null) {
            noticesDue.splice(0).forEach((due) => call('zeroin_storage_notice', due));
        }
    }

    // One IndexedDB transaction per copy: the browser applies all of it or, when the tab dies or the
    // storage is full, none of it, so the last good copy stays until the new one is whole, as the desktop's
    // rename does. Only one tab writes, and only where the saves could be read.
    function runFlush() {
        if (page.storage !== 'kept') {
            page.flushes += 1;
            flushWaiters.splice(0).forEach((resolve) => resolve());
            return;
        }
        flushing = true;
        copyToStore(flushDone);
    }

    // IDBFS reports a write transaction that the browser aborts (the storage full) to no one, and its copy
    // would never end: the abort ends it here, with the transaction's error.
    let settleCopy = null;
    function copyToStore(done) {
        watchAborts();
        let settled = false;
        settleCopy = (error) => {
            if (settled) {
                return;
            }
            settled = true;
            settleCopy = null;
            if (error) {
                console.error(`The saves could not be copied to the browser storage: ${error.name} ${error.message}`);
                if (error.name === 'QuotaExceededError') {
                    tellGame(notices.full);
                }
            }
            done(error);
        };
        Module.FS.syncfs(false, settleCopy);
    }

    function watchAborts() {
        const db = Module.FS.filesystems.IDBFS.dbs[storageRoot];
        if (!db || db.zeroinWatched) {
            return;
        }
        db.zeroinWatched = true;
        const open = db.transaction.bind(db);
        db.transaction = (...args) => {
            const transaction = open(...args);
            transaction.addEventListener('abort', () => {
                if (settleCopy) {
                    settleCopy(transaction.error || new DOMException('aborted', 'AbortError'));
                }
            });
            return transaction;
        };
    }

    function flushDone() {
        if (flushAgain) {
            flushAgain = false;
            runFlush();
            return;
        }
        flushing = false;
        page.flushes += 1;
        flushWaiters.splice(0).forEach((resolve) => resolve());
    }

    // IndexedDB is asynchronous, and a write begun while the tab closes may never land. So at the last
    // moments the page is sure to see (hidden, closing), the save files also go to localStorage, which
    // writes at once; the next visit takes back any copy newer than IndexedDB's, then forgets it.
    const journalPrefix = 'zeroin-save:';
    const journalLargest = 256 * 1024;

    function journalSaves() {
        if (page.storage !== 'kept') {
            return; // another tab's saves, or none: this one's must not replace them at the next start
        }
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

    // One tab keeps the saves: the first to hold the lock, for as long as it is open. Another tab plays
    // without saving, says so, and reloads the saved progress once the keeping tab has gone.
    function claimStorage() {
        if (!navigator.locks) {
            return Promise.resolve();
        }
        return new Promise((resolve) => {
            navigator.locks.request('zeroin-saves', {ifAvailable: true}, (lock) => {
                if (lock) {
                    resolve();
                    return new Promise(() => {}); // held until the page goes
                }
                page.storage = 'other-tab';
                tellGame(notices.otherTab);
                resolve();
                navigator.locks.request('zeroin-saves', () => location.reload());
                return undefined;
            }).catch((error) => {
                console.warn('No lock on the saves:', error);
                resolve();
            });
        });
    }

    // The database and store that emscripten's IDBFS keeps the files in, named after the mount point.
    const fileStore = 'FILE_DATA';
    // A save as large as the desktop reads (DefaultBackend::MaxSaveFileBytes); any other file, such as
    // the shared screenshot, as large as a screen's picture could be.
    const largestSave = 1 << 20;
    const largestFile = 32 << 20;
    function badRecord(key, record) {
        if (!record || !(record.timestamp instanceof Date) || typeof record.mode !== 'number') {
            return 'not a stored file';
        }
        const isFile = (record.mode & 0o170000) === 0o100000;
        // MEMFS hands IDBFS its bytes as some typed array (Int8Array in this emscripten).
        if (isFile && !ArrayBuffer.isView(record.contents)) {
            return 'a file without its bytes';
        }
        const largest = key.endsWith('.json') ? largestSave : largestFile;
        if (isFile && record.contents.byteLength > largest) {
            return `${record.contents.byteLength} bytes, more than ${largest}`;
        }
        return null;
    }

    function request(operation) {
        return new Promise((resolve, reject) => {
            operation.onsuccess = () => resolve(operation.result);
            operation.onerror = () => reject(operation.error);
        });
    }

    // A record IDBFS cannot load (damaged, or too big for a save) would stop every save from being read;
    // it is moved aside into a database of its own, as the desktop moves a bad save file aside, and the
    // game starts from what is left.
    async function setAsideBadRecords() {
        if (page.storage === 'refused') {
            return;
        }
        let db;
        try {
            db = await request(indexedDB.open(storageRoot));
        } catch (refused) {
            return; // IDBFS meets the same refusal and says so
        }
        try {
            if (!db.objectStoreNames.contains(fileStore)) {
                return;
            }
            const store = db.transaction(fileStore, 'readonly').objectStore(fileStore);
            const [keys, records] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
            const bad = keys.map((key, i) => [key, badRecord(key, records[i])])
                .filter(([, why]) => why !== null);
            if (bad.length === 0) {
                return;
            }
            const aside = await request(Object.assign(indexedDB.open('zeroin-set-aside'), {
                onupgradeneeded: (event) => event.target.result.createObjectStore('records'),
            }));
            const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*$/, '');
            for (const [key, why] of bad) {
                const record = records[keys.indexOf(key)];
                const name = `${key}.corrupt-${stamp}`;
                await request(aside.transaction('records', 'readwrite').objectStore('records').put(record, name));
                await request(db.transaction(fileStore, 'readwrite').objectStore(fileStore).delete(key));
                console.warn(`The stored save ${key} cannot be used and was moved aside as ${name}: ${why}`);
            }
            aside.close();
        } catch (error) {
            console.error('The stored saves could not be checked:', error);
        } finally {
            db.close();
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

    // Resolves to whether the text reached the clipboard.
    function copyText(text) {
        if (navigator.clipboard && navigator.clipboard.writeText) {
            return navigator.clipboard.writeText(text).then(() => true, () => copyWithSelection(text));
        }
        return Promise.resolve(copyWithSelection(text));
    }

    function copyWithSelection(text) {
        const area = document.createElement('textarea');
        area.value = text;
        area.style.position = 'fixed';
        area.style.opacity = '0';
        document.body.appendChild(area);
        area.select();
        const copied = document.execCommand('copy');
        area.remove();
        canvas.focus({preventScroll: true});
        return copied;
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
        const copied = message !== '' && (await copyText(message));
        if (picture) {
            download(picture, picture.name);
        }
        // The game's notice says where they went, as on the desktop.
        call('zeroin_share_done', copied ? 1 : 0, picture ? 1 : 0);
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
    // The browser's wish for reduced motion, followed as it changes (the player's own choice in the game's
    // menu stands over it).
    if (typeof window.matchMedia === 'function') {
        window.matchMedia('(prefers-reduced-motion: reduce)').addEventListener('change', (event) => {
            call('zeroin_reduced_motion', event.matches ? 1 : 0);
        });
    }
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
                claimStorage().then(setAsideBadRecords).then(() => Module.FS.syncfs(true, (error) => {
                    // FIXME: a private window whose storage works until it closes (chromium's, Firefox's)
                    // cannot be told from an ordinary one here, so it is not told that progress goes.
                    if (error) {
                        // Nothing is written over saves that could not be read, nor where none can be.
                        console.error('The saves could not be read from the browser storage:', error);
                        page.storage = 'refused';
                        tellGame(notices.refused);
                    }
                    if (page.storage !== 'kept') {
                        Module.removeRunDependency('zeroin-storage');
                        return;
                    }
                    if (takeBackJournal()) {
                        // Kept until a copy of it lands.
                        copyToStore((failed) => {
                            if (!failed) {
                                forgetJournal();
                            }
                            Module.removeRunDependency('zeroin-storage');
                        });
                        return;
                    }
                    forgetJournal();
                    Module.removeRunDependency('zeroin-storage');
                })).catch((error) => {
                    // The game plays all the same, and saves nothing over what it could not read.
                    console.error('The browser storage could not be opened:', error);
                    page.storage = 'refused';
                    tellGame(notices.refused);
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
        zeroinSetIdle: (idle) => {
            page.idle = idle;
        },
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
                noticesDue.splice(0).forEach((due) => call('zeroin_storage_notice', due));
            }
            if (typingWanted && document.activeElement !== typing) {
                typing.focus({preventScroll: true});
            }
        },
    };
})();
