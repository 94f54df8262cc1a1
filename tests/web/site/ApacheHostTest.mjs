// The site as a plain Debian Apache host delivers it with the site's own .htaccess: every file
// with its type, the precompressed copy that the request accepts (q=0 refuses one) sent once
// compressed and Vary: Accept-Encoding, revalidated with 304s; Chromium at a host name over plain
// HTTP (where it offers no brotli) shows the page and counts; over HTTPS, with a certificate it is
// told to trust, the service worker installs and the page counts again with the host gone.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import {copySite} from './Site.mjs';
import {startApache, kHostName} from './Apache.mjs';
import {launchEngine, openSite, shownNumber, kPanel} from '../engines/Engines.mjs';

let site;
let apache;
before(async () => {
  site = copySite('site');
  // Apache's children run as another user: the copy is theirs to read.
  fs.chmodSync(site.top, 0o755);
  apache = await startApache(site.folder);
});
after(async () => {
  await apache?.close();
  site?.remove();
});

function siteFiles(folder, under = '') {
  return fs.readdirSync(path.join(folder, under), {withFileTypes: true}).flatMap((e) =>
    e.isDirectory() ? siteFiles(folder, path.posix.join(under, e.name)) : [path.posix.join(under, e.name)]);
}

// The type each kind of file of the site must have (a charset, where given, utf-8).
const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.woff2': 'font/woff2', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.txt': 'text/plain',
};

// What a browser may send, and the encodings that accepts, in the server's preference.
const kOffers = [
  ['gzip, deflate, br, zstd', ['br', 'gzip']], // Chromium over HTTPS
  ['gzip, deflate', ['gzip']], // Chromium over plain HTTP at a host name
  ['br;q=0, gzip', ['gzip']],
  ['br;q=0.5, gzip;q=0', ['br']],
  ['BR ; Q=1.0', ['br']],
  ['gzip;q=0.001', ['gzip']],
  ['br;q=0, gzip;q=0', []],
  ['gzip;q=0', []],
  ['br;q=0.000', []],
  ['identity', []],
  ['xbr, gzipped', []],
  ['', []],
  [undefined, []],
];

function get(pathname, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get({host: '127.0.0.1', port: apache.port, path: pathname,
      headers: {Host: `${kHostName}:${apache.port}`, ...headers}}, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks)}));
    });
    request.on('error', reject);
  });
}

const decoders = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b};

test('each file: its type, the copy the request accepts, compressed once, Vary, 304s', async () => {
  const files = siteFiles(site.folder).filter((f) => !/\.(br|gz)$/.test(f) && !f.startsWith('.'));
  const urls = files.map((f) => [f, '/' + f]);
  urls.push(['index.html', '/']);
  for (const [file, url] of urls) {
    const bytes = fs.readFileSync(path.join(site.folder, file));
    const copies = ['br', 'gzip'].filter((e) => fs.existsSync(path.join(site.folder,
      file + (e === 'br' ? '.br' : '.gz'))));
    const tags = new Map();
    for (const [offer, accepted] of kOffers) {
      const what = `${url} for Accept-Encoding: ${offer}`;
      const headers = offer === undefined ? {} : {'Accept-Encoding': offer};
      const response = await get(url, headers);
      assert.equal(response.status, 200, what);
      const encoding = response.headers['content-encoding'];
      const copy = accepted.find((e) => copies.includes(e));
      if (copies.length > 0) {
        assert.equal(encoding, copy, `${what}: the copy it accepts`);
      } else {
        // Apache may compress the file itself, only as the request accepts.
        assert.ok(encoding === undefined || accepted.includes(encoding), `${what}: ${encoding}`);
      }
      assert.deepEqual(decoders[encoding](response.body), bytes, `${what}: the file, compressed once`);
      const type = response.headers['content-type'] || '';
      const wanted = kTypes[path.extname(file)];
      if (wanted) assert.equal(type.split(';')[0], wanted, `${what}: its type`);
      assert.ok(!/gzip|brotli|compress/.test(type), `${what}: ${type} is not a compressed type`);
      assert.ok(!/charset/.test(type) || /charset=utf-8$/.test(type), `${what}: ${type}`);
      assert.equal(response.headers['content-language'], undefined, `${what}: no language`);
      assert.match(response.headers.vary || '', /accept-encoding/i, `${what}: Vary`);
      assert.equal(response.headers['cache-control'], 'no-cache', what);
      assert.ok(response.headers.etag, `${what}: ETag`);
      // Apache calls a tag weak while the file is less than a second old.
      const tag = response.headers.etag.replace(/^W\//, '');
      if (tags.has(encoding)) assert.equal(tag, tags.get(encoding), what);
      tags.set(encoding, tag);
      const again = await get(url, {...headers, 'If-None-Match': response.headers.etag});
      assert.equal(again.status, 304, `${what}: revalidated`);
      assert.match(again.headers.vary || '', /accept-encoding/i, `${what}: Vary on 304`);
    }
    // Each copy its own tag, so that no cache takes one for another.
    assert.equal(new Set(tags.values()).size, tags.size, `${url}: ${[...tags.values()]}`);
  }
});

// Chromium with `kHostName` at 127.0.0.1 and the further `args`.
async function chromium(args = []) {
  return launchEngine('chromium', {args: [`--host-resolver-rules=MAP ${kHostName} 127.0.0.1`, ...args]});
}

async function counts(page) {
  const start = await shownNumber(page);
  await page.click(kPanel, '正數');
  await page.waitFor((s) => document.querySelector('.lintuvo-label').textContent !== s, start,
    {seconds: 60, what: 'the next number'});
  await page.click(kPanel, '暫停');
}

test('over plain HTTP at a host name Chromium gets the gzip copies and shows the page, counting', async () => {
  const engine = await chromium();
  try {
    const earlier = apache.log().length;
    const page = await openSite(engine, apache.http);
    await counts(page);
    assert.equal(await page.evaluate(() => document.contentType), 'text/html');
    const sent = apache.log().slice(earlier).filter((line) => line.status === 200);
    const first = sent.find((line) => line.path === '/');
    assert.equal(first?.encoding, 'gzip', 'the page came as its gzip copy');
    assert.ok(sent.some((line) => line.path === '/lintuvo.wasm' && line.encoding === 'gzip'), 'and the program');
    assert.ok(!sent.some((line) => line.encoding === 'br'), 'no brotli where it was not offered');
  } finally {
    await engine.close();
  }
});

test('over HTTPS the service worker installs, and the page counts with the host gone', async () => {
  const engine = await chromium([`--ignore-certificate-errors-spki-list=${apache.spki}`]);
  try {
    const earlier = apache.log().length;
    const page = await openSite(engine, apache.https);
    await counts(page);
    await page.waitFor(() => navigator.serviceWorker.controller !== null, undefined,
      {seconds: 120, what: 'the service worker'});
    const sent = apache.log().slice(earlier).filter((line) => line.status === 200);
    assert.ok(sent.some((line) => line.path === '/lintuvo.wasm' && line.encoding === 'br'), 'brotli over HTTPS');
    await apache.close();
    await page.goto(apache.https);
    await page.waitFor(() => document.querySelector('.lintuvo-form.lintuvo-running:not([hidden])') !== null,
      undefined, {seconds: 60, what: 'the window, offline'});
    await counts(page);
  } finally {
    await engine.close();
  }
});
