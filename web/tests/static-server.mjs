// A static file server on loopback for the web build's folder: the types a browser needs (WebAssembly
// must be application/wasm to compile while it downloads), gzip when the browser accepts it, and
// settings.json from memory, so a test can point the page at its own game-backend server.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, sep} from 'node:path';
import {gzipSync} from 'node:zlib';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
};

export async function startStaticServer(root, {settings = null, port = 0} = {}) {
    const served = {requests: 0, gzipped: 0, bytesSent: 0};
    const server = createServer(async (request, reply) => {
        served.requests += 1;
        const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const relative = normalize(path === '/' ? '/index.html' : path).replace(/^[/\\]+/, '');
        if (relative.split(sep).includes('..')) {
            reply.writeHead(403).end();
            return;
        }
        let body;
        if (relative === 'settings.json' && settings !== null) {
            body = Buffer.from(JSON.stringify(settings));
        } else {
            try {
                body = await readFile(join(root, relative));
            } catch (missing) {
                reply.writeHead(404).end();
                return;
            }
        }
        const headers = {'Content-Type': types[extname(relative)] || 'application/octet-stream',
                         'Cache-Control': 'no-cache'};
        if (/\bgzip\b/.test(request.headers['accept-encoding'] || '') && body.length > 1024) {
            body = gzipSync(body, {level: 6});
            headers['Content-Encoding'] = 'gzip';
            served.gzipped += 1;
        }
        headers['Content-Length'] = body.length;
        served.bytesSent += body.length;
        reply.writeHead(200, headers);
        reply.end(request.method === 'HEAD' ? undefined : body);
    });
    await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        served,
        close: () => new Promise((resolve) => {
            server.closeAllConnections();
            server.close(resolve);
        }),
    };
}
