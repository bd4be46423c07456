// Serves the web build on loopback, compressed: node web/serve.mjs [port] (8080 by default).
import {existsSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {startStaticServer} from './tests/static-server.mjs';

const site = join(dirname(fileURLToPath(import.meta.url)), '..', 'build', 'web', 'site');
const port = Number(process.argv[2] || 8080);
if (!existsSync(join(site, 'index.html'))) {
  console.error(`serve.mjs: there is no web build in ${site}: scripts/web-build.sh makes it`);
  process.exit(1);
}
const server = await startStaticServer(site, {port});
console.log(`Zero In on ${server.url} (Ctrl-C stops)`);
