// The web build's folder on loopback for the tests, served as web/serve.mjs serves it, with settings.json
// from memory so that a test can point the page at its own game-backend server.
import {serveSite} from '../static-site.mjs';

export function startStaticServer(root, {settings = null, port = 0} = {}) {
    const extra = new Map();
    if (settings !== null) {
        // Read at each request: a test may fill it in once its own server has started.
        extra.set('settings.json', () => Buffer.from(JSON.stringify(settings)));
    }
    return serveSite(root, {port, extra});
}
