// The font subsets the site ships, each with what its licence asks: the about page names the
// face, its licence and Debian's source package with its version; the licence's text (the
// Debian package's copyright file, and the common licences it points to) is on the site in the
// fonts folder, byte for byte, once for faces whose packages have the same file; the subset says
// in itself how and when it was changed, and bears a name of its own, not the face's (a name
// its licence may reserve).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {kSiteFolder, source} from './Site.mjs';

// Each subset, the Debian font file it is made from, and its package's copyright file's name in
// the fonts folder (the Arphic packages' is the same file). The Latin face is Liberation 2's,
// under the SIL Open Font License: Debian 12's fonts-liberation2, or Debian 13's fonts-liberation.
const kSubsets = [
  {subset: 'kai.woff2', file: '/usr/share/fonts/truetype/arphic/ukai.ttc', face: 'AR PL UKai TW',
    copyright: 'arphic-copyright.txt'},
  {subset: 'ming.woff2', file: '/usr/share/fonts/truetype/arphic/uming.ttc', face: 'AR PL UMing TW',
    copyright: 'arphic-copyright.txt'},
  {subset: 'sans.woff2', file: ['liberation2', 'liberation']
    .map((folder) => `/usr/share/fonts/truetype/${folder}/LiberationSans-Bold.ttf`).find(fs.existsSync),
    face: 'Liberation Sans', copyright: 'liberation-copyright.txt', licence: 'SIL Open Font License'},
];
// The licences a Debian font's copyright file may hold, by a phrase of it (the name on one line
// or folded over two, or only the machine-readable form's short name, as newer releases write
// it), and the name the about page must give.
const kLicences = [
  {phrase: /ARPHIC[\s-]+PUBLIC[\s-]+LICENSE/, name: 'Arphic Public License'},
  {phrase: /SIL[\s-]+OPEN[\s-]+FONT[\s-]+LICENSE|\b(SIL-)?OFL-1\.1\b/i, name: 'SIL Open Font License'},
  {phrase: /GNU General Public License v\.2 with the\s+exceptions/,
    name: 'GNU General Public License, version 2'},
];

const dpkg = (...args) => execFileSync('dpkg-query', args).toString();
const about = fs.readFileSync(path.join(kSiteFolder, 'about.html'), 'utf8');
const text = (html) => html.replace(/<[^>]*>/g, '').replace(/&amp;/g, '&');

// The subset's names: family, full name and description (name IDs 1, 4 and 10), in every
// language it has them in.
function names(file) {
  const script = `
import json, sys
from fontTools.ttLib import TTFont
name = TTFont(sys.argv[1])["name"]
print(json.dumps({str(i): sorted(set(r.toUnicode() for r in name.names if r.nameID == i))
                  for i in (1, 4, 10)}))`;
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, file]).toString());
}

// The newest entry of debian/changelog: its upstream version and its date.
function release() {
  const log = fs.readFileSync(source('debian/changelog'), 'utf8');
  const version = log.match(/^\S+ \((?:\d+:)?([^()\s]+?)(?:-[^-()\s]+)?\) /)[1];
  const date = new Date(log.match(/^ -- .+ <.+> {2}(.+)$/m)[1]).toISOString().slice(0, 10);
  return {version, date};
}

test('the about page lists every font subset the site has, and only those', () => {
  const shipped = fs.readdirSync(path.join(kSiteFolder, 'fonts')).filter((f) => f.endsWith('.woff2')).sort();
  assert.deepEqual(shipped, kSubsets.map((s) => s.subset).sort());
  const listed = [...about.matchAll(/<code>fonts\/([^<]+\.woff2)<\/code>/g)].map((m) => m[1]).sort();
  assert.deepEqual(listed, shipped);
});

test('each licence text in the fonts folder is linked from the about page, and none is a copy of another', () => {
  const folder = path.join(kSiteFolder, 'fonts');
  const texts = fs.readdirSync(folder).filter((f) => f.endsWith('.txt')).sort();
  const linked = [...new Set([...about.matchAll(/href="fonts\/([^"]+\.txt)"/g)].map((m) => m[1]))].sort();
  assert.deepEqual(texts, linked);
  const seen = new Map();
  for (const name of texts) {
    const content = fs.readFileSync(path.join(folder, name)).toString('base64');
    assert.ok(!seen.has(content), `${name} is the same file as ${seen.get(content)}`);
    seen.set(content, name);
  }
});

for (const {subset, file, face, copyright: copyrightFile, licence: expected} of kSubsets) {
  test(`${subset}: its face, licence and source named, its licence beside it, its change noted`, () => {
    const pkg = dpkg('-S', file).split(':')[0];
    const [sourcePackage, version] = dpkg('-W', '-f', '${source:Package}\t${source:Version}', pkg)
      .split('\t');
    const copyright = fs.readFileSync(`/usr/share/doc/${pkg}/copyright`);
    const item = about.match(new RegExp(`<li>(?:(?!</li>).)*<code>fonts/${subset}</code>.*?</li>`, 's'))[0];
    const link = (href) => item.includes(`href="${href}"`);
    assert.ok(text(item).includes(face), `the face is named: ${text(item)}`);
    const licence = kLicences.find((l) => l.phrase.test(copyright.toString()));
    assert.ok(licence, `a licence known to this test in /usr/share/doc/${pkg}/copyright`);
    if (expected) assert.equal(licence.name, expected, `the licence of /usr/share/doc/${pkg}/copyright`);
    assert.ok(text(item).includes(licence.name), `the licence is named: ${licence.name}`);
    assert.ok(text(item).includes(`${sourcePackage} ${version}`),
      `the source package and version: ${sourcePackage} ${version}`);
    assert.ok(link(`https://snapshot.debian.org/package/${sourcePackage}/${encodeURIComponent(version)}/`),
      'a link to the source package');
    assert.ok(link(`fonts/${copyrightFile}`), 'a link to the licence');
    assert.ok(fs.readFileSync(path.join(kSiteFolder, 'fonts', copyrightFile)).equals(copyright),
      'the Debian package\'s copyright file, as it is');
    const commons = copyright.toString().matchAll(/\/usr\/share\/common-licenses\/([A-Za-z0-9.+-]+)/g);
    for (const [, common] of commons) {
      assert.ok(link(`fonts/${common}.txt`), `a link to ${common}`);
      assert.ok(fs.readFileSync(path.join(kSiteFolder, 'fonts', `${common}.txt`))
        .equals(fs.readFileSync(`/usr/share/common-licenses/${common}`)), `${common} as Debian has it`);
    }
    const own = names(path.join(kSiteFolder, 'fonts', subset));
    for (const name of [...own['1'], ...own['4']]) {
      assert.ok(!name.includes(face) && !/Liberation|AR PL|文鼎/.test(name), `a name of its own: ${name}`);
    }
    const {version: lintuvo, date} = release();
    const notice = `Changed on ${date} by make_fonts.py of Lintuvo ${lintuvo}`;
    assert.ok(own['10'].some((d) => d.includes(notice) && d.includes(`${sourcePackage} ${version}`)),
      `how and when it was changed: ${own['10']}`);
  });
}
