// The page's fonts are cut to what it draws: they still hold every character of the string tables and of
// names written in Latin, Greek and Cyrillic scripts, and nothing of the scripts they leave to others.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {readdirSync, readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {buildFolder} from './game-page.mjs';

const strings = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'assets', 'strings');

// The characters a font maps, read by fonttools (which made the subset).
function mapped(font) {
    const script = ['import sys', 'from fontTools.ttLib import TTFont',
                    'print(" ".join(str(c) for c in TTFont(sys.argv[1]).getBestCmap()))'].join('\n');
    const codes = execFileSync('/usr/bin/python3', ['-c', script, font]).toString().trim().split(' ');
    return new Set(codes.map(Number));
}

const names = ['Zoë Ångström', 'Łukasz Żółć', 'Şükrü Ağaoğlu', 'Nguyễn Thị Hằng', 'Ἀλέξανδρος Παπαδόπουλος',
               'Дмитрий Шостакович', 'Ґрета Їжакевич', 'Ёжик — «100 ‰» №5 → −1'];

for (const file of ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf']) {
    test(`${file} keeps the string tables' characters and Latin, Greek and Cyrillic names`, () => {
        const kept = mapped(join(buildFolder, 'fonts', file));
        const wanted = new Set(names.join(''));
        for (const table of readdirSync(strings)) {
            const texts = JSON.parse(readFileSync(join(strings, table), 'utf8'));
            for (const [key, value] of Object.entries(texts)) {
                [...key, ...value].forEach((c) => wanted.add(c));
            }
        }
        const missing = [...wanted].filter((c) => c.trim() !== '' && !kept.has(c.codePointAt(0)));
        assert.deepEqual(missing, []);
        // Arabic, Hebrew and Armenian are in the full DejaVu Sans; the page's first download leaves them out.
        for (const other of ['ب', 'א', 'Ա']) {
            assert.equal(kept.has(other.codePointAt(0)), false, other);
        }
    });
}
