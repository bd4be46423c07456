// Serves the web build on loopback: node web/serve.mjs [port] (8080 by default). The compressed copies
// and the long-kept content-hashed names are the build's; web/static-site.mjs says how they are served.
import {existsSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {serveSite} from './static-site.mjs';

const site = join(dirname(fileURLToPath(import.meta.url)), '..', 'build', 'web', 'site');
const port = Number(process.argv[2] || 8080);
if (!existsSync(join(site, 'index.html'))) {
  console.error(`serve.mjs: there is no web build in ${site}: scripts/web-build.sh makes it`);
  process.exit(1);
}
const server = await serveSite(site, {port});
console.log(`Zero In on ${server.url} (Ctrl-C stops)`);
