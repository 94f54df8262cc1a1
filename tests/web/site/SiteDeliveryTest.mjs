// The site as the build leaves it and a host delivers it: a worker that lists every file with
// its current hash; the types _headers gives; the precompressed copies sent with
// Content-Encoding and cached decoded; a first visit that gets each file once; two copies in two
// folders of one host, both working offline; the licence, its notice and the source of exactly
// this tree, reached from the page.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {execFileSync} from 'node:child_process';
import {launch} from '../lib/Page.mjs';
import {kSiteFolder, source, copySite, rebuild, serveSite, openSite, outcome, until} from './Site.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const sha256 = (data) => crypto.createHash('sha256').update(data).digest('hex');
const read = (file) => fs.readFileSync(path.join(kSiteFolder, file));

function siteFiles(folder, under = '') {
  return fs.readdirSync(path.join(folder, under), {withFileTypes: true}).flatMap((e) =>
    e.isDirectory() ? siteFiles(folder, path.posix.join(under, e.name)) : [path.posix.join(under, e.name)]);
}

function workerList() {
  const text = read('service-worker.js').toString();
  return JSON.parse(text.match(/const kFiles = (\{[\s\S]*?\});/)[1]);
}

test('the built site\'s worker lists every file it needs with the hash of the file as it is', () => {
  const listed = workerList();
  assert.equal(listed['./'], listed['index.html']);
  const apart = (f) => f === 'service-worker.js' || f === '_headers' || f === '.htaccess' ||
    /-source\.tar\.xz$/.test(f) || /\.(br|gz)$/.test(f);
  for (const file of siteFiles(kSiteFolder)) {
    if (apart(file)) {
      assert.equal(listed[file], undefined, `${file} is not cached`);
      continue;
    }
    assert.equal(listed[file], sha256(read(file)), `${file}: listed with its hash`);
  }
  for (const file of Object.keys(listed)) {
    if (file !== './') assert.ok(fs.existsSync(path.join(kSiteFolder, file)), `${file} is there`);
  }
  // The larger text files have their compressed copies, each the file itself.
  for (const file of ['lintuvo.wasm', 'lintuvo.js']) {
    assert.deepEqual(zlib.brotliDecompressSync(read(`${file}.br`)), read(file), `${file}.br`);
    assert.deepEqual(zlib.gunzipSync(read(`${file}.gz`)), read(file), `${file}.gz`);
  }
});

// The headers a host that reads _headers gives `file`: every block whose path matches it (a *
// stands for any characters, slashes too).
function headersFileGives(file) {
  const given = {};
  let matches = false;
  for (const line of read('_headers').toString().split('\n')) {
    if (!line.trim() || line.trimStart().startsWith('#')) continue;
    if (!/^\s/.test(line)) {
      const pattern = line.trim().split('*').map((p) => p.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*');
      matches = new RegExp(`^${pattern}$`).test('/' + file);
    } else if (matches) {
      const colon = line.indexOf(':');
      given[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
  }
  return given;
}

test('_headers gives each file the type and the headers the site needs', () => {
  for (const [file, type] of [['lintuvo.wasm', 'application/wasm'], ['lintuvo.js', 'text/javascript'],
    ['drive_c/going32/Speech.js', 'text/javascript'], ['page.js', 'text/javascript'],
    ['manifest.webmanifest', 'application/manifest+json'], ['index.html', undefined]]) {
    const given = headersFileGives(file);
    assert.equal(given['content-type'], type, file);
    assert.equal(given['cache-control'], 'no-cache', file);
    assert.equal(given['x-content-type-options'], 'nosniff', file);
    assert.match(given['content-security-policy'], /^default-src 'self'/, file);
  }
});

function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({headers: response.headers, body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

test('served as scripts/web serves it: compressed where accepted, cached decoded', async () => {
  const server = await serveSite(kSiteFolder);
  const context = await browser.newContext();
  try {
    for (const [accept, encoding, decode] of [['gzip, deflate, br', 'br', zlib.brotliDecompressSync],
      ['gzip', 'gzip', zlib.gunzipSync], ['br;q=0, gzip;q=0.5', 'gzip', zlib.gunzipSync],
      ['identity', undefined, (b) => b]]) {
      const {headers, body} = await get(server.url + 'lintuvo.wasm', {'Accept-Encoding': accept});
      assert.equal(headers['content-encoding'], encoding, accept);
      assert.equal(headers['content-type'], 'application/wasm', accept);
      assert.match(headers.vary, /Accept-Encoding/);
      assert.deepEqual(decode(body), read('lintuvo.wasm'), accept);
    }
    const page = await openSite(context, server.url);
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      const response = await (await caches.open(names[0])).match('lintuvo.wasm');
      return {encoding: response.headers.get('Content-Encoding'), type: response.headers.get('Content-Type'),
        size: (await response.arrayBuffer()).byteLength};
    });
    assert.deepEqual(cached, {encoding: null, type: 'application/wasm', size: read('lintuvo.wasm').length});
  } finally {
    await context.close();
    await server.close();
  }
});

test('a first visit sends each file once: what the worker fetches again is revalidated', async () => {
  const server = await serveSite(kSiteFolder);
  const context = await browser.newContext();
  try {
    await openSite(context, server.url);
    const answered = server.requests();
    const sent = {};
    for (const {path: where, status} of answered) {
      if (status === 200) sent[where] = (sent[where] || 0) + 1;
    }
    assert.ok(sent['/'] === 1 && sent['/lintuvo.wasm'] === 1, JSON.stringify(sent));
    assert.deepEqual(Object.entries(sent).filter(([, n]) => n > 1), [], 'sent twice');
    assert.ok(answered.some(({status}) => status === 304), 'the worker revalidates');
  } finally {
    await context.close();
    await server.close();
  }
});

test('two copies of the site in two folders of one host both work offline', async () => {
  const copy = copySite('a');
  fs.cpSync(kSiteFolder, path.join(copy.top, 'b'), {recursive: true});
  const server = await serveSite(copy.top);
  const context = await browser.newContext();
  try {
    const a = await openSite(context, server.url + 'a/');
    const b = await openSite(context, server.url + 'b/');
    const names = await b.evaluate(() => caches.keys());
    assert.equal(names.length, 2, names.join(', '));
    for (const folder of ['a/', 'b/']) assert.ok(names.some((n) => n.includes(server.url + folder)), folder);
    await server.close();
    for (const page of [a, b, a]) {
      await page.reload();
      assert.deepEqual(await outcome(page), {window: true}, page.url());
      const number = page.locator('.lintuvo-label').first();
      const start = await number.textContent();
      await page.getByRole('button', {name: '正數', exact: true}).click();
      await page.waitForFunction((s) =>
        document.querySelector('.lintuvo-label').textContent !== s, start, {timeout: 30000});
      await page.getByRole('button', {name: '暫停', exact: true}).click();
    }
  } finally {
    await context.close();
    await server.close();
    copy.remove();
  }
});

test('the page leads to the licence\'s notice, its text and the source of this very tree', async () => {
  const server = await serveSite(kSiteFolder);
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])');
    const link = page.getByRole('link', {name: '授權與原始碼'});
    const r = await link.boundingBox();
    const form = await page.locator('.lintuvo-form').boundingBox();
    assert.ok(r.x >= form.x + form.width && r.y + r.height <= 720, 'beside the window, in sight');
    const manifest = JSON.parse(read('manifest.webmanifest'));
    assert.equal(manifest.orientation, 'landscape', 'the installed app opens where the window is largest');
    assert.ok(manifest.shortcuts.some((s) => s.url === 'about.html'), 'and its menu has the licence');
    assert.equal(read('index.html').toString().match(/<title>(.*)<\/title>/)[1], manifest.name,
      'the page\'s name is the app\'s');
    await link.click();
    await page.waitForURL(/about\.html$/);
    assert.match(await page.textContent('body'), /GNU General Public License/);
    const archive = await page.locator('a[download]').getAttribute('href');
    assert.deepEqual(fs.readFileSync(path.join(kSiteFolder, 'COPYING.txt')), fs.readFileSync(source('LICENSE')));
    // The source: the tree's files, each as the tree holds it, and the same bytes made again
    // (a tree changed since the site was built fails here: build again).
    const listing = execFileSync('tar', ['-tJf', path.join(kSiteFolder, archive)]).toString().trim().split('\n');
    const top = listing[0].split('/')[0];
    const files = listing.map((f) => f.slice(top.length + 1)).filter((f) => f);
    for (const file of ['CMakeLists.txt', 'LICENSE', 'app/web/page.js', 'scripts/web']) assert.ok(files.includes(file), file);
    assert.ok(!files.some((f) => f.startsWith('build/') || f.startsWith('.git/')), 'no build, no git');
    const out = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-source-'));
    try {
      execFileSync('tar', ['-xJf', path.join(kSiteFolder, archive), '-C', out]);
      for (const file of files) {
        assert.ok(fs.readFileSync(path.join(out, top, file)).equals(fs.readFileSync(source(file))),
          `${file} as the tree holds it (changed since the site was built?)`);
      }
      execFileSync('/usr/bin/python3', [source('app/web/make_source_archive.py'), source(''), top,
        path.join(out, 'again.tar.xz')]);
      assert.deepEqual(fs.readFileSync(path.join(out, 'again.tar.xz')), read(archive), 'reproducible');
    } finally {
      fs.rmSync(out, {recursive: true, force: true});
    }
  } finally {
    await context.close();
    await server.close();
  }
});

test('a new worker drops its own folder\'s caches of earlier builds, of either naming, and no other', async () => {
  const copy = copySite('a');
  const server = await serveSite(copy.top);
  const context = await browser.newContext();
  try {
    const page = await openSite(context, server.url + 'a/');
    const [current] = await page.evaluate(() => caches.keys());
    // Caches as earlier workers named them: one of this folder (it holds its page), one of
    // another folder of the host, and one of another program.
    await page.evaluate(async (url) => {
      const put = async (name, key) => (await caches.open(name)).put(key, new Response('old'));
      await put('lintuvo-0123456789abcdef', url + 'a/');
      await put('lintuvo-fedcba9876543210', url + 'b/');
      await put(`lintuvo ${url}a/ 1111111111111111`, url + 'a/');
      await put(`lintuvo ${url}b/ 2222222222222222`, url + 'b/');
      await put('another-program', url + 'a/');
    }, server.url);
    fs.appendFileSync(path.join(copy.folder, 'page.js'), '\n// another build\n');
    rebuild(copy.folder);
    await page.reload();
    await until(page, (old) => caches.keys().then((names) => !names.includes(old)), current,
      'the new worker took over');
    const names = (await page.evaluate(() => caches.keys())).sort();
    assert.equal(names.length, 4, names.join(', '));
    assert.ok(names.includes('lintuvo-fedcba9876543210'));
    assert.ok(names.includes(`lintuvo ${server.url}b/ 2222222222222222`));
    assert.ok(names.includes('another-program'));
    assert.ok(names.some((n) => n.startsWith(`lintuvo ${server.url}a/ `) && n !== current));
  } finally {
    await context.close();
    await server.close();
    copy.remove();
  }
});
