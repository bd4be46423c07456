// Makes the folder a server serves as it is: node web/build-site.mjs LINKED PAGE SITE MAP.
// The big files (what the link wrote in LINKED, the page's script, manifest and icons from PAGE) go under
// names with their content's hash (zeroin.3f9a0c1d2e.wasm), which servers let browsers keep for a year;
// index.html and service-worker.js keep their names and name the hashed files, so a new build is one small
// uncached page away. Every compressible file gets a gzip and a brotli copy beside it. MAP receives each
// file's name and sizes, for the tests and benchmarks.
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {extname, join} from 'node:path';

const [linked, page, site, map] = process.argv.slice(2);
if (!map) {
    console.error('usage: node build-site.mjs LINKED PAGE SITE MAP');
    process.exit(2);
}

const fromLink = ['zeroin.js', 'zeroin.wasm', 'zeroin.data'];
// manifest.webmanifest names the icons, so it is written after them.
const fromPage = ['zeroin-page.js', 'icon.svg', 'icon-192.png', 'icon-512.png', 'manifest.webmanifest'];
const entries = ['index.html', 'service-worker.js'];
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.svg']);

function hashedName(name, bytes) {
    const hash = createHash('sha256').update(bytes).digest('hex').slice(0, 10);
    const dot = name.lastIndexOf('.');
    return `${name.slice(0, dot)}.${hash}${name.slice(dot)}`;
}

// Every quoted occurrence of a plain name ('zeroin.wasm' or "zeroin.wasm") becomes its hashed name.
function renamed(text, names) {
    return text.replace(/(["'])([\w.-]+)\1/g, (whole, quote, name) =>
        names.has(name) ? `${quote}${names.get(name)}${quote}` : whole);
}

rmSync(site, {recursive: true, force: true});
mkdirSync(site, {recursive: true});
const names = new Map();
for (const [folder, name] of [...fromLink.map((n) => [linked, n]), ...fromPage.map((n) => [page, n])]) {
    let bytes = readFileSync(join(folder, name));
    if (name.endsWith('.webmanifest')) {
        bytes = Buffer.from(renamed(bytes.toString('utf8'), names));
    }
    names.set(name, hashedName(name, bytes));
    writeFileSync(join(site, names.get(name)), bytes);
}
for (const name of entries) {
    writeFileSync(join(site, name), renamed(readFileSync(join(page, name), 'utf8'), names));
}

const files = {};
for (const name of readdirSync(site).sort()) {
    const path = join(site, name);
    const sizes = {name, bytes: statSync(path).size};
    if (compressible.has(extname(name))) {
        execFileSync('gzip', ['-9', '-n', '-k', '-f', path]);
        execFileSync('brotli', ['-q', '11', '-k', '-f', path]);
        sizes.gzip = statSync(`${path}.gz`).size;
        sizes.br = statSync(`${path}.br`).size;
    }
    const plain = [...names].find(([, hashed]) => hashed === name);
    files[plain ? plain[0] : name] = sizes;
}
writeFileSync(map, `${JSON.stringify(files, null, 2)}\n`);
