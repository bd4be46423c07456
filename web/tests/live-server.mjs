// The real zeroin-server on a free loopback port with a database of its own, stopped by the test.
import {spawn} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const source = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

export function serverProgram() {
    const candidates = [process.env.ZEROIN_SERVER, join(source, 'build', 'asan', 'server', 'zeroin-server'),
                        join(source, 'build', 'release', 'server', 'zeroin-server')];
    const found = candidates.find((file) => file && existsSync(file));
    if (!found) {
        throw new Error('no zeroin-server built (cmake --build --preset asan --target zeroin-server)');
    }
    return found;
}

export async function startLiveServer(args = []) {
    const folder = mkdtempSync(join(tmpdir(), 'zeroin-server-'));
    const portFile = join(folder, 'port');
    const child = spawn(serverProgram(), ['--port', '0', '--port-file', portFile, '--quiet',
                                          '--database', `sqlite:${join(folder, 'zeroin.db')}`, ...args],
                        {stdio: ['ignore', 'inherit', 'pipe']});
    let errors = '';
    child.stderr.on('data', (chunk) => {
        errors += chunk;
    });
    const exited = new Promise((resolve) => child.once('exit', resolve));
    const until = Date.now() + 30000;
    while (!existsSync(portFile)) {
        if (child.exitCode !== null || Date.now() > until) {
            throw new Error(`zeroin-server did not start: ${errors}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    const port = Number(readFileSync(portFile, 'utf8'));
    return {
        origin: `http://127.0.0.1:${port}`,
        stop: async () => {
            child.kill('SIGTERM');
            await exited;
            rmSync(folder, {recursive: true, force: true});
        },
    };
}
