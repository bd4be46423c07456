// What is big in the wasm: node benchmarks/wasm-sizes.mjs [count]. Reads each function's body size from
// the code section of build/web/link/zeroin.wasm, names it from the symbol map the link writes
// (--emit-symbol-map), demangled by c++filt, and prints the biggest functions and the totals by family
// (the C++ namespace, or the library a C function comes from).
import {execFileSync} from 'node:child_process';
import {readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';

import {buildFolder} from '../tests/game-page.mjs';

const count = Number(process.argv[2] || 25);
const wasm = readFileSync(join(buildFolder, 'link', 'zeroin.wasm'));

function leb(bytes, at) {
    let value = 0;
    let shift = 0;
    for (;;) {
        const byte = bytes[at++];
        value += (byte & 0x7f) * 2 ** shift;
        shift += 7;
        if (!(byte & 0x80)) {
            return [value, at];
        }
    }
}

// The sections by id, and how many functions are imported (their indices come first).
const sections = {};
let imported = 0;
for (let at = 8; at < wasm.length;) {
    const id = wasm[at];
    let size;
    [size, at] = leb(wasm, at + 1);
    sections[id] = {start: at, size};
    if (id === 2) {
        let entries;
        let p;
        [entries, p] = leb(wasm, at);
        for (let i = 0; i < entries; i += 1) {
            let length;
            [length, p] = leb(wasm, p);
            p += length;
            [length, p] = leb(wasm, p);
            p += length;
            const kind = wasm[p++];
            if (kind === 0) {
                imported += 1;
                [, p] = leb(wasm, p);
            } else if (kind === 1) {
                p += 1;
                const flags = wasm[p++];
                [, p] = leb(wasm, p);
                if (flags & 1) [, p] = leb(wasm, p);
            } else if (kind === 2) {
                const flags = wasm[p++];
                [, p] = leb(wasm, p);
                if (flags & 1) [, p] = leb(wasm, p);
            } else {
                p += 2;
            }
        }
    }
    at += size;
}

const names = new Map();
for (const line of readFileSync(join(buildFolder, 'link', 'zeroin.js.symbols'), 'utf8').split('\n')) {
    const colon = line.indexOf(':');
    if (colon > 0) {
        // The map escapes what a wasm name may not hold: "\\28" is "(".
        const unescaped = line.slice(colon + 1).replace(/\\([0-9a-f]{2})/g,
                                                        (_, hex) => String.fromCharCode(parseInt(hex, 16)));
        names.set(Number(line.slice(0, colon)), unescaped);
    }
}
const mangled = [];
let [functions, p] = leb(wasm, sections[10].start);
for (let i = 0; i < functions; i += 1) {
    let size;
    [size, p] = leb(wasm, p);
    mangled.push({name: names.get(imported + i) || `function ${imported + i}`, size});
    p += size;
}
const demangled = execFileSync('c++filt', {input: mangled.map((f) => f.name).join('\n'), maxBuffer: 1 << 28})
    .toString().split('\n');
mangled.forEach((f, i) => {
    f.name = demangled[i] || f.name;
});

// Which library defines each C name: the symbol tables of the libraries scripts/web-deps.sh builds.
const libraries = new Map();
const prefix = join(buildFolder, '..', 'web-deps', 'prefix', 'lib');
for (const archive of readdirSync(prefix).filter((name) => name.endsWith('.a'))) {
    const table = execFileSync('emnm', ['--defined-only', join(prefix, archive)],
                               {maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore']}).toString();
    for (const line of table.split('\n')) {
        const symbol = line.trim().split(/\s+/).pop();
        if (symbol && !libraries.has(symbol)) {
            libraries.set(symbol, archive.replace(/^lib|\.a$/g, ''));
        }
    }
}

// A C++ name's namespace (std's nlohmann apart), a C name's library, or libc and the rest.
function family(name) {
    const plain = name.replace(/^(?:non-virtual thunk to |virtual thunk to )/, '');
    const library = libraries.get(plain.replace(/\.\d+$/, ''));
    if (library) {
        return library;
    }
    const namespace = /^(?:[\w:<>, ]+ )?([A-Za-z_]\w*)::/.exec(plain);
    if (namespace) {
        return namespace[1] === 'std' && /nlohmann/.test(name) ? 'nlohmann' : namespace[1];
    }
    return 'libc, compiler-rt, emscripten, other';
}

const total = mangled.reduce((sum, f) => sum + f.size, 0);
console.log(`code: ${functions} functions, ${total} bytes; data: ${sections[11].size} bytes;`,
            `file ${wasm.length} bytes`);
const families = new Map();
for (const f of mangled) {
    families.set(family(f.name), (families.get(family(f.name)) || 0) + f.size);
}
console.log('\nby family:');
for (const [name, size] of [...families].sort((a, b) => b[1] - a[1]).slice(0, count)) {
    console.log(`${String(size).padStart(9)}  ${(100 * size / total).toFixed(1).padStart(5)}%  ${name}`);
}
console.log('\nbiggest functions:');
for (const f of [...mangled].sort((a, b) => b.size - a.size).slice(0, count)) {
    console.log(`${String(f.size).padStart(9)}  ${f.name.slice(0, 140)}`);
}
