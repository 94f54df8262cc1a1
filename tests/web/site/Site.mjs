// What the site's tests share: a copy of the site that a test may change and build again as the
// site's last build steps do, served by scripts/serve-site (as `scripts/web` serves it: the
// precompressed copies with Content-Encoding), and waits that outlast the page's own reloads.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawn, execFileSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';

export const kSiteFolder = process.env.LINTUVO_SITE;
export const source = (file) => fileURLToPath(new URL(`../../../${file}`, import.meta.url));

// A copy of the site in a folder of its own (at `under` in it, when given); removed by remove().
export function copySite(under = '') {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-site-'));
  const folder = path.join(top, under);
  fs.cpSync(kSiteFolder, folder, {recursive: true});
  return {top, folder, remove: () => fs.rmSync(top, {recursive: true, force: true})};
}

// The site's last build steps over a changed folder: its page's integrity, its worker and its
// compressed copies.
export function rebuild(folder) {
  const page = path.join(folder, 'index.html');
  execFileSync('/usr/bin/python3', [source('app/web/add_integrity.py'), page, page, folder]);
  execFileSync('/usr/bin/python3', [source('app/web/make_service_worker.py'),
    source('app/web/service-worker.js.in'), folder, path.join(folder, 'service-worker.js')]);
  compress(folder);
}

// The compressed copies alone: what a host holds after a file was replaced or lost.
export function compress(folder) {
  const tool = (name) => execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
  execFileSync('/usr/bin/python3', [source('app/web/compress_site.py'), tool('brotli'),
    tool('gzip'), folder]);
}

// scripts/serve-site on a free port; resolves to {url, close, requests}: requests() gives each
// request its log has answered so far, as {method, path, status}.
export function serveSite(folder) {
  const child = spawn('/usr/bin/python3', [source('scripts/serve-site'), folder, '0'],
    {stdio: ['ignore', 'pipe', 'pipe']});
  let log = '';
  child.stderr.on('data', (chunk) => {
    log += chunk;
    if (process.env.LINTUVO_SERVER_LOG) process.stderr.write(chunk);
  });
  const requests = () => [...log.matchAll(/"(\S+) (\S+) HTTP\/[\d.]+" (\d{3}) /g)]
    .map(([, method, where, status]) => ({method, path: where, status: Number(status)}));
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`serve-site ended: ${code}`)));
    // Never left behind, however the test ends.
    process.on('exit', () => child.kill());
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const url = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (!url) return;
      child.removeAllListeners('exit');
      resolve({
        url: url[0],
        requests,
        close: () => new Promise((done) => {
          if (child.exitCode !== null || child.signalCode !== null) return done();
          child.once('exit', () => done());
          child.kill();
        }),
      });
    });
  });
}

// Waits until fn(arg) in the page is true, through the page's own reloads, up to a minute.
export async function until(page, fn, arg, what) {
  for (let tries = 0; tries < 600; ++tries) {
    try {
      if (await page.evaluate(fn, arg)) return;
    } catch (e) {
      if (!/context was destroyed|navigat/i.test(String(e))) throw e;
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`timed out: ${what}`);
}

// A page of the site, once its service worker controls it.
export async function openSite(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return page;
}

// The program's window shows, or the start failure's message does: which one.
export async function outcome(page) {
  await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden]), .lintuvo-start-failed',
    {state: 'attached', timeout: 60000});
  return page.evaluate(() => {
    const message = document.querySelector('.lintuvo-start-failed');
    if (message) return {failed: message.textContent};
    const form = document.querySelector('.lintuvo-form');
    const r = form.getBoundingClientRect();
    return {window: r.width > 0 && r.height > 0 && !document.getElementById('lintuvo').hidden};
  });
}
