// The site's source archive made again from the tree it holds, unpacked where there is no git
// (the site's build step over that tree, twice): the same files, contents and modes as the
// archive built from git, dated by the newest entry of debian/changelog rather than 1970, the
// same bytes each time, and the git archive's very bytes once given its time.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {execFileSync, spawnSync} from 'node:child_process';
import {kSiteFolder, source} from './Site.mjs';

const kScript = source('app/web/make_source_archive.py');

// A clean environment: no SOURCE_DATE_EPOCH, and no git variables that would point elsewhere.
function environment(extra = {}) {
  return {PATH: process.env.PATH, HOME: os.tmpdir(), ...extra};
}

// The archive's entries: name, time, mode, owner and a hash of the content.
function entries(archive) {
  const script = `
import hashlib, json, sys, tarfile
with tarfile.open(sys.argv[1]) as tar:
    print(json.dumps([[m.name, m.mtime, m.mode, m.uid, m.gid,
        hashlib.sha256(tar.extractfile(m).read()).hexdigest()] for m in tar.getmembers()]))`;
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, archive]).toString());
}

function makeArchive(tree, top, out, env) {
  execFileSync('/usr/bin/python3', [kScript, tree, top, out], {env});
  return fs.readFileSync(out);
}

// The newest changelog entry's date, as the seconds since 1970.
function changelogTime(tree) {
  const text = fs.readFileSync(path.join(tree, 'debian', 'changelog'), 'utf8');
  return Date.parse(text.match(/^ -- .+ <.+> {2}(.+)$/m)[1]) / 1000;
}

function siteArchive() {
  const name = fs.readdirSync(kSiteFolder).find((f) => f.endsWith('-source.tar.xz'));
  return {file: path.join(kSiteFolder, name), top: name.replace(/-source\.tar\.xz$/, '')};
}

// Where the archive is unpacked: a plain folder, or a folder inside another git checkout (whose
// files and commits are not the source's).
const kPlaces = [
  {name: 'a plain folder', setUp: () => {}},
  {name: 'a folder inside another git checkout', setUp: (outer) => {
    const git = (...args) => execFileSync('git', ['-C', outer, ...args], {env: environment({
      GIT_AUTHOR_NAME: 't', GIT_AUTHOR_EMAIL: 't@t', GIT_COMMITTER_NAME: 't',
      GIT_COMMITTER_EMAIL: 't@t', GIT_AUTHOR_DATE: '@1000000000 +0000',
      GIT_COMMITTER_DATE: '@1000000000 +0000'})});
    git('init', '-q');
    fs.writeFileSync(path.join(outer, 'other.txt'), 'another project\n');
    git('add', 'other.txt');
    git('commit', '-q', '-m', 'other');
  }},
];

for (const place of kPlaces) {
  test(`the source unpacked in ${place.name} gives its archive again, dated by debian/changelog`, () => {
    const {file, top} = siteArchive();
    const outer = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-unpacked-'));
    try {
      place.setUp(outer);
      execFileSync('tar', ['-xJf', file, '-C', outer]);
      const tree = path.join(outer, top);
      const fromGit = entries(file);
      const when = changelogTime(tree);
      assert.ok(when > Date.parse('2026-01-01') / 1000, `the changelog's date: ${when}`);
      const first = makeArchive(tree, top, path.join(outer, 'first.tar.xz'), environment());
      const second = makeArchive(tree, top, path.join(outer, 'second.tar.xz'), environment());
      assert.ok(first.equals(second), 'the same bytes each time');
      const again = entries(path.join(outer, 'first.tar.xz'));
      assert.deepEqual(again.map((e) => e[0]), fromGit.map((e) => e[0]), 'the same files, in order');
      for (const [name, mtime] of again) assert.equal(mtime, when, `${name}'s time`);
      assert.deepEqual(again.map(([name, , ...rest]) => [name, ...rest]),
        fromGit.map(([name, , ...rest]) => [name, ...rest]), 'the same modes, owners and contents');
      // Given the time the git archive has, the very bytes of the site's archive.
      const gitTime = String(fromGit[0][1]);
      const same = makeArchive(tree, top, path.join(outer, 'dated.tar.xz'),
        environment({SOURCE_DATE_EPOCH: gitTime}));
      assert.ok(same.equals(fs.readFileSync(file)), 'the site\'s archive, byte for byte');
    } finally {
      fs.rmSync(outer, {recursive: true, force: true});
    }
  });
}

test('a tree with neither git nor a dated debian/changelog gives no archive rather than one dated 1970', () => {
  const tree = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-undated-'));
  try {
    fs.writeFileSync(path.join(tree, 'README.md'), 'a tree\n');
    const run = () => spawnSync('/usr/bin/python3', [kScript, tree, 'top', path.join(tree, 'out.tar.xz')],
      {env: environment()});
    assert.notEqual(run().status, 0, 'no debian/changelog');
    fs.mkdirSync(path.join(tree, 'debian'));
    fs.writeFileSync(path.join(tree, 'debian', 'changelog'), 'lintuvo (1.0) unstable; urgency=medium\n');
    const result = run();
    assert.notEqual(result.status, 0, 'a changelog with no trailer line');
    assert.match(result.stderr.toString(), /no dated entry/);
    assert.ok(!fs.existsSync(path.join(tree, 'out.tar.xz')));
  } finally {
    fs.rmSync(tree, {recursive: true, force: true});
  }
});
