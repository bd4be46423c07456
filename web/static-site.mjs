// The web build's folder served over HTTP as the game-backend server's web root serves it: validators
// (ETag, Last-Modified) answered with 304, one byte range with 206 or 416, the copy compressed at build time
// that Accept-Encoding weighs best (names without case, q-values, "*"), and content-hashed names
// ("zeroin.3f9a0c1d.wasm") kept by caches for a year; every other name is checked each time.
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {basename, extname, join, normalize, sep} from 'node:path';

export const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
};

export const immutable = 'public, max-age=31536000, immutable';

// name.HASH.ext, the hash at least 8 lower-case hexadecimal digits.
export function isContentAddressed(name) {
    return /^.+\.[0-9a-f]{8,}\.[^.]+$/.test(name);
}

// One Accept-Encoding member's weight: 1 without "q=", 0 for a weight that is not one.
function weight(parameters) {
    for (const parameter of parameters) {
        const [key, value] = parameter.split('=').map((part) => part.trim());
        if (key.toLowerCase() === 'q') {
            const q = /^[0-9.]+$/.test(value || '') ? Number(value) : NaN;
            return q >= 0 && q <= 1 ? q : 0;
        }
    }
    return 1;
}

// 'br', 'gzip' or '' (the plain bytes) among the copies at hand; on a tie brotli, then gzip, then none.
export function chooseCoding(acceptEncoding, {gzip: haveGzip, br: haveBrotli}) {
    const weights = {};
    for (const member of (acceptEncoding || '').split(',')) {
        const [name, ...parameters] = member.split(';');
        const key = name.trim().toLowerCase();
        weights[key === 'x-gzip' ? 'gzip' : key] = weight(parameters);
    }
    const any = weights['*'] ?? 0;
    const gzip = haveGzip ? weights.gzip ?? any : 0;
    const br = haveBrotli ? weights.br ?? any : 0;
    if (br > 0 && br >= gzip) {
        return 'br';
    }
    return gzip > 0 ? 'gzip' : '';
}

function noneMatchNames(ifNoneMatch, etag) {
    const opaque = (tag) => tag.trim().replace(/^W\//, '');
    return ifNoneMatch.trim() === '*' || ifNoneMatch.split(',').some((tag) => opaque(tag) === opaque(etag));
}

// {first, last} for one satisfiable byte range, 'unsatisfiable', or null for the whole (another unit,
// several ranges or bad syntax are ignored, as HTTP allows).
export function answerRange(range, length) {
    const match = /^bytes=\s*(\d*)\s*-\s*(\d*)\s*$/i.exec((range || '').trim());
    if (!match || (match[1] === '' && match[2] === '')) {
        return null;
    }
    if (match[1] === '') {
        const count = Number(match[2]);
        if (count === 0 || length === 0) {
            return 'unsatisfiable';
        }
        return {first: length - Math.min(count, length), last: length - 1};
    }
    const first = Number(match[1]);
    const last = match[2] === '' ? length - 1 : Number(match[2]);
    if (match[2] !== '' && last < first) {
        return null;
    }
    return first >= length ? 'unsatisfiable' : {first, last: Math.min(last, length - 1)};
}

async function fileIfAny(path) {
    try {
        const found = await stat(path);
        return found.isFile() ? found : null;
    } catch (missing) {
        return null;
    }
}

// The file a request names inside root, or null: no way out of the root and no hidden files.
function resolve(root, url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, 'http://x').pathname);
    } catch (malformed) {
        return null;
    }
    const relative = normalize(path.endsWith('/') ? `${path}index.html` : path).replace(/^[/\\]+/, '');
    if (relative.split(sep).some((part) => part === '..' || part.startsWith('.'))) {
        return null;
    }
    return relative;
}

// The copy to send and the headers every reply of it has.
async function represent(root, relative, request, file) {
    const plain = join(root, relative);
    const copies = {gzip: await fileIfAny(`${plain}.gz`), br: await fileIfAny(`${plain}.br`)};
    const coding = chooseCoding(request.headers['accept-encoding'], copies);
    const sent = coding === '' ? file : copies[coding];
    const modified = Math.floor(file.mtimeMs / 1000);
    const stamp = Math.round(file.mtimeMs * 1e6).toString(16);
    const headers = {
        'Content-Type': types[extname(relative)] || 'application/octet-stream',
        'Cache-Control': isContentAddressed(basename(relative)) ? immutable : 'no-cache',
        // Strong, and one per coding: a cache must not answer a gzip request with the plain bytes' tag.
        'ETag': `"${sent.size.toString(16)}-${stamp}${coding && `-${coding}`}"`,
        'Last-Modified': new Date(modified * 1000).toUTCString(),
        'Vary': 'Accept-Encoding',
        'Accept-Ranges': 'bytes',
    };
    if (coding !== '') {
        headers['Content-Encoding'] = coding;
    }
    return {path: coding === '' ? plain : `${plain}.${coding === 'gzip' ? 'gz' : 'br'}`, modified, headers};
}

// If-None-Match wins over If-Modified-Since; a date that is not one is ignored.
function clientHasIt(request, shown) {
    const ifNoneMatch = request.headers['if-none-match'];
    if (ifNoneMatch) {
        return noneMatchNames(ifNoneMatch, shown.headers.ETag);
    }
    const since = Date.parse(request.headers['if-modified-since'] || '');
    return !Number.isNaN(since) && shown.modified * 1000 <= since;
}

// The part a Range asks for of what has not changed since the client's copy (If-Range by tag or date).
function applyRange(request, shown, body) {
    const ifRange = request.headers['if-range'];
    const applies =
        !ifRange || ifRange === shown.headers.ETag || Date.parse(ifRange) === shown.modified * 1000;
    const range = applies ? answerRange(request.headers.range, body.length) : null;
    if (range === 'unsatisfiable') {
        return {status: 416, body: Buffer.alloc(0), headers: {'Content-Range': `bytes */${body.length}`}};
    }
    if (range) {
        return {status: 206, body: body.subarray(range.first, range.last + 1),
                headers: {'Content-Range': `bytes ${range.first}-${range.last}/${body.length}`}};
    }
    return {status: 200, body, headers: {}};
}

// Answers one request from root; extra maps a relative name to a function that gives its bytes (served
// uncached).
async function answer(root, extra, request) {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
        return {status: 405, headers: {'Allow': 'GET, HEAD'}, body: Buffer.alloc(0)};
    }
    const relative = resolve(root, request.url);
    if (relative === null) {
        return {status: 403, headers: {}, body: Buffer.alloc(0)};
    }
    if (extra.has(relative)) {
        return {status: 200, body: extra.get(relative)(),
                headers: {'Content-Type': types[extname(relative)], 'Cache-Control': 'no-cache'}};
    }
    const file = await fileIfAny(join(root, relative));
    if (file === null) {
        return {status: 404, headers: {}, body: Buffer.alloc(0)};
    }
    const shown = await represent(root, relative, request, file);
    if (clientHasIt(request, shown)) {
        return {status: 304, headers: shown.headers, body: Buffer.alloc(0)};
    }
    const part = applyRange(request, shown, await readFile(shown.path));
    return {status: part.status, headers: {...shown.headers, ...part.headers}, body: part.body};
}

// Serves root on loopback. served counts what went out; served.log holds each request's path and status.
export async function serveSite(root, {port = 0, extra = new Map()} = {}) {
    const served = {requests: 0, bytesSent: 0, log: []};
    const server = createServer(async (request, reply) => {
        served.requests += 1;
        let result;
        try {
            result = await answer(root, extra, request);
        } catch (error) {
            result = {status: 500, headers: {}, body: Buffer.from(String(error))};
        }
        served.log.push({path: new URL(request.url, 'http://x').pathname, status: result.status});
        const body = request.method === 'HEAD' || result.status === 304 ? Buffer.alloc(0) : result.body;
        if (result.status !== 304) {
            result.headers['Content-Length'] = result.body.length;
        }
        served.bytesSent += body.length;
        reply.writeHead(result.status, result.headers);
        reply.end(body);
    });
    await new Promise((ready) => server.listen(port, '127.0.0.1', ready));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        served,
        close: () => new Promise((closed) => {
            server.closeAllConnections();
            server.close(closed);
        }),
    };
}
