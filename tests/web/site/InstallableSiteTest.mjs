// The site as an installed web app in headless Chromium: its manifest as Chromium judges it, its
// icons and colours, offline after one visit (the about page and the licences' texts it links to
// too), nothing fetched from anywhere else, and speech cancelled for good when the page is
// reloaded while it speaks.
//
// Run by CTest with LINTUVO_SITE, the site folder.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {execFileSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';
import {serve, launch, launchProfile} from '../voice/Browser.mjs';
import {copySite, rebuild, serveSite, until} from './Site.mjs';

const siteFolder = process.env.LINTUVO_SITE;
const source = (file) => fileURLToPath(new URL(`../../../${file}`, import.meta.url));
let browser;

before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The program's own names and colour: the desktop entry's, and the form's Color (0x00BBGGRR).
function desktopEntry(key) {
  const text = fs.readFileSync(source('app/linux/desktop/org.lintuvo.Lintuvo.desktop'), 'utf8');
  return text.match(new RegExp(`^${key.replace(/[[\]]/g, '\\$&')}=(.*)$`, 'm'))[1];
}
function formColour() {
  const form = fs.readFileSync(source('ui/Form1.dfm'), 'latin1');
  const bgr = Number(form.match(/^ {2}Color = (\d+)$/m)[1]);
  const hex = (n) => n.toString(16).padStart(2, '0');
  return `#${hex(bgr & 255)}${hex((bgr >> 8) & 255)}${hex((bgr >> 16) & 255)}`;
}

// The top left pixel of an 8-bit RGB or RGBA PNG, or of a palette one (as the build's optimiser
// writes them), as #rrggbb: the first pixel of the first row, which every PNG filter leaves as it
// is.
function cornerColour(png) {
  const [depth, type] = [png[24], png[25]];
  assert.ok(((type === 2 || type === 6) && depth === 8) || (type === 3 && depth <= 8),
    `RGB, RGBA or palette, 8 bits or fewer: type ${type}, depth ${depth}`);
  const data = [];
  let palette;
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const chunk = png.toString('latin1', at + 4, at + 8);
    if (chunk === 'IDAT') data.push(png.subarray(at + 8, at + 8 + length));
    if (chunk === 'PLTE') palette = png.subarray(at + 8, at + 8 + length);
    at += 12 + length;
  }
  const pixels = zlib.inflateSync(Buffer.concat(data));
  // Past the first row's filter byte: the colour itself, or its index in the palette.
  const first = type === 3 ? 3 * (pixels[1] >> (8 - depth)) : 1;
  const rgb = (type === 3 ? palette : pixels).subarray(first, first + 3);
  return '#' + [...rgb].map((c) => c.toString(16).padStart(2, '0')).join('');
}

// A page of the site in a context of its own, once its service worker controls it.
async function openSite(url, context) {
  const page = await context.newPage();
  await page.goto(url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return page;
}

const label = (page) => page.locator('.lintuvo-label').first();

test('Chromium finds the site installable, with the program\'s names, colour and icons', async () => {
  const server = await serve({'/': siteFolder});
  const context = await launchProfile();
  try {
    const page = await openSite(server.url, context);
    const cdp = await context.newCDPSession(page);
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const {url, data} = await cdp.send('Page.getAppManifest');
    assert.equal(url, server.url + 'manifest.webmanifest');
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, `${desktopEntry('Name')} ${desktopEntry('Name[zh_TW]')}`);
    assert.equal(manifest.short_name, desktopEntry('Name[zh_TW]'));
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.lang, 'zh-Hant-TW');
    assert.equal(manifest.background_color, formColour());
    assert.equal(manifest.theme_color, formColour());
    assert.equal(await page.locator('meta[name="theme-color"]').getAttribute('content'), formColour());
    // What a search engine shows of the page: the program's own description, as the app's.
    assert.equal(manifest.description, desktopEntry('Comment[zh_TW]'));
    assert.equal(await page.locator('meta[name="description"]').getAttribute('content'),
      manifest.description);
    for (const icon of manifest.icons.filter((i) => i.type === 'image/png')) {
      const response = await fetch(new URL(icon.src, url));
      const png = Buffer.from(await response.arrayBuffer());
      assert.equal(png.subarray(1, 4).toString(), 'PNG', icon.src);
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
      // A maskable icon's corner, which any mask cuts away, is the background alone.
      if (icon.purpose === 'maskable') assert.equal(cornerColour(png), formColour(), icon.src);
    }
    for (const purpose of ['any', 'maskable'])
      assert.ok(manifest.icons.some((i) => i.sizes === '512x512' && i.purpose === purpose), purpose);
  } finally {
    await context.close();
    await server.close();
  }
});

test('after one visit the site starts and counts with its server gone', async () => {
  const server = await serve({'/': siteFolder});
  const context = await browser.newContext();
  const foreign = [];
  context.on('request', (request) => {
    const url = new URL(request.url());
    if (url.protocol !== 'blob:' && url.protocol !== 'data:' && url.origin !== new URL(server.url).origin)
      foreign.push(request.url());
  });
  try {
    const page = await openSite(server.url, context);
    await server.close();
    await assert.rejects(fetch(server.url), 'the server is gone');
    await page.reload();
    await label(page).waitFor();
    const before = await label(page).textContent();
    await page.getByRole('button', {name: '正數'}).click();
    // Two ticks of 1.5 s; the wait leaves room for a slow machine.
    await page.waitForFunction((start) => {
      const text = document.querySelector('.lintuvo-label').textContent;
      return text !== start && text !== String((Number(start) + 1) % 101);
    }, before, {timeout: 30000});
    assert.deepEqual(foreign, []);
  } finally {
    await context.close();
  }
});

test('offline after one visit, the about page opens and so does each licence it links to', async () => {
  // As a host serves it, the texts as text/plain.
  const server = await serveSite(siteFolder);
  const context = await browser.newContext();
  try {
    const page = await openSite(server.url, context);
    await server.close();
    await assert.rejects(fetch(server.url), 'the server is gone');
    const about = await page.goto(server.url + 'about.html');
    assert.equal(about.status(), 200);
    const links = await page.locator('a[href]').evaluateAll((as) => as.map((a) =>
      ({href: a.href, download: a.hasAttribute('download'), text: a.closest('li')?.textContent})));
    const own = links.filter((l) => l.href.startsWith(server.url) && l.href !== server.url);
    const texts = own.filter((l) => l.href.endsWith('.txt')).map((l) => l.href.slice(server.url.length));
    for (const file of ['COPYING.txt', 'fonts/arphic-copyright.txt',
      'fonts/liberation-copyright.txt']) assert.ok(texts.includes(file), `the about page links to ${file}`);
    for (const link of own.filter((l) => !l.download)) {
      const file = link.href.slice(server.url.length);
      const response = await page.goto(link.href);
      assert.equal(response.status(), 200, file);
      assert.ok((await response.body()).equals(fs.readFileSync(path.join(siteFolder, file))), file);
      await page.goBack();
    }
    // The source archive alone needs the network, and the page says so beside it.
    const [archive] = own.filter((l) => l.download);
    assert.match(archive.href, /-source\.tar\.xz$/);
    assert.match(archive.text, /要連上網路才能下載/);
    assert.equal(await page.evaluate((url) => fetch(url).then(() => 'fetched', () => 'failed'),
      archive.href), 'failed');
  } finally {
    await context.close();
  }
});

test('a new build of the site reaches a returning visitor at the next visit, old files and all', async () => {
  // A copy of the site, changed as a new build changes it: a file, and the worker written anew.
  const copy = copySite();
  const server = await serve({'/': copy.folder});
  const context = await browser.newContext();
  const probe = () => getComputedStyle(document.documentElement)
    .getPropertyValue('--lintuvo-build').trim();
  try {
    const page = await openSite(server.url, context);
    assert.equal(await page.evaluate(probe), '');
    const [oldCache] = await page.evaluate(() => caches.keys());
    fs.appendFileSync(path.join(copy.folder, 'lintuvo.css'), '\n:root { --lintuvo-build: 2; }\n');
    rebuild(copy.folder);
    // The next visit finds the new worker, which takes over once it holds the new files; the
    // page, not yet touched, opens again with them.
    await page.reload();
    await until(page, (old) => caches.keys().then((names) => names.length === 1 && names[0] !== old),
      oldCache, 'the new worker took over, the old cache is gone');
    await until(page, () => getComputedStyle(document.documentElement)
      .getPropertyValue('--lintuvo-build').trim() === '2', null, 'the page shows the new build');
    await label(page).waitFor();
  } finally {
    await context.close();
    await server.close();
    copy.remove();
  }
});

test('a new build that reaches the browser only in part leaves the cached one working', async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-site-'));
  fs.cpSync(siteFolder, copy, {recursive: true});
  const server = await serve({'/': copy});
  const context = await browser.newContext();
  try {
    const page = await openSite(server.url, context);
    const before = await page.evaluate(() => caches.keys());
    // A new worker whose list names a file the server lacks: its install fails.
    fs.appendFileSync(path.join(copy, 'lintuvo.css'), '\n:root { --lintuvo-build: 2; }\n');
    execFileSync('/usr/bin/python3', [source('app/web/make_service_worker.py'),
      source('app/web/service-worker.js.in'), copy, path.join(copy, 'service-worker.js')]);
    fs.rmSync(path.join(copy, 'fonts', 'kai.woff2'));
    await page.reload();
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update())
      .catch(() => {}));
    await page.waitForTimeout(1000);
    assert.deepEqual(await page.evaluate(() => caches.keys()), before);
    await server.close();
    await page.reload();
    await label(page).waitFor();
    assert.equal(await page.evaluate(() => fetch('fonts/kai.woff2').then((r) => r.ok)), true);
  } finally {
    await context.close();
    await server.close();
    fs.rmSync(copy, {recursive: true, force: true});
  }
});

// A fake speechSynthesis with a Taiwan voice that records every call of this page, under a name
// of its own, and the page's pagehide, in sessionStorage: it outlives the page in its tab, and
// is written at once, while a page being left can no longer reach the driver.
function fakeSpeech() {
  const page = Math.random().toString(36).slice(2);
  const record = (name) => {
    const calls = JSON.parse(sessionStorage.getItem('speech') || '[]');
    calls.push([page, name]);
    sessionStorage.setItem('speech', JSON.stringify(calls));
  };
  const synth = new EventTarget();
  synth.getVoices = () => [{lang: 'zh-TW', name: 'Taiwan', voiceURI: 'Taiwan', localService: true}];
  synth.speak = () => record('speak');
  synth.cancel = () => record('cancel');
  Object.defineProperty(window, 'speechSynthesis', {value: synth, configurable: true});
  window.SpeechSynthesisUtterance = class extends EventTarget {
    constructor(text) {
      super();
      this.text = text;
    }
  };
  addEventListener('pagehide', () => record('pagehide'), true);
}

test('a reload while the page speaks cancels the speech, and the old page says nothing more', async () => {
  const server = await serve({'/': siteFolder});
  const context = await browser.newContext();
  try {
    await context.addInitScript(fakeSpeech);
    const page = await context.newPage();
    const calls = () => page.evaluate(() => JSON.parse(sessionStorage.getItem('speech') || '[]'));
    await page.goto(server.url);
    await page.getByRole('button', {name: '正數'}).click();
    // The first tick's number being said.
    await page.waitForFunction(() => JSON.parse(sessionStorage.getItem('speech') || '[]')
      .filter(([, name]) => name === 'speak').length >= 2, null, {timeout: 30000});
    const first = (await calls())[0][0];
    await page.reload();
    await label(page).waitFor();
    await page.waitForTimeout(3500); // two beats of the old page's timer, had it lived on
    const old = (await calls()).filter(([p]) => p === first).map(([, name]) => name);
    const left = old.indexOf('pagehide');
    assert.ok(left > 0, `the old page was left: ${old}`);
    assert.ok(old.slice(left).includes('cancel'), `the old page's speech was cancelled: ${old}`);
    assert.ok(!old.slice(left).includes('speak'), `the old page said nothing after: ${old}`);
    assert.equal(old.at(-1), 'cancel');
  } finally {
    await context.close();
    await server.close();
  }
});
