// What the program's browser tests share: a static server of the site on 127.0.0.1, Debian's
// headless chromium in a fresh profile, and the program's page opened and waited for.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';

// Through require, which searches NODE_PATH: the driver lives in the build tree.
const {chromium} = createRequire(import.meta.url)('playwright-core');

export const kSite = process.env.LINTUVO_SITE;
export const kFixtures = process.env.LINTUVO_WEB_FIXTURES;

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.css': 'text/css',
  '.dll': 'application/octet-stream',
};

// Serves `folders` ({'/': dir, '/fixtures/': dir}) on 127.0.0.1; resolves to {url, close,
// requests, posts}: every path asked for, and the bodies posted to /test-report (a page's
// beacons, which outlive the page). `headers` go with every file; `routes` ({path: (request,
// response) => ...}) answer those paths themselves, as a broken server would. With `compressed`,
// a file's gzip copy (name.gz) goes in its place to a browser that takes gzip, as a host sends it.
export function serve(folders, {headers = {}, routes = {}, compressed = false} = {}) {
  const prefixes = Object.keys(folders).sort((a, b) => b.length - a.length);
  const requests = [];
  const posts = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    if (request.method === 'POST' && url.pathname === '/test-report') {
      let body = '';
      request.on('data', (chunk) => { body += chunk; });
      request.on('end', () => {
        posts.push(body);
        response.writeHead(204).end();
      });
      return;
    }
    if (Object.hasOwn(routes, url.pathname)) {
      routes[url.pathname](request, response);
      return;
    }
    const prefix = prefixes.find((p) => url.pathname.startsWith(p));
    const root = prefix && path.resolve(folders[prefix]);
    let file = root && path.join(root, decodeURIComponent(url.pathname.slice(prefix.length)));
    if (file && url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    if (!file || !file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const gzip = compressed && /\bgzip\b/.test(request.headers['accept-encoding'] || '') &&
      fs.existsSync(file + '.gz');
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ...(compressed ? {Vary: 'Accept-Encoding'} : {}),
      ...(gzip ? {'Content-Encoding': 'gzip'} : {}),
      ...headers,
    });
    // A file removed as it is sent (a test's copy of the site cleaned up while its page still
    // asks for more) ends that answer, not the test's process.
    fs.createReadStream(gzip ? file + '.gz' : file).on('error', () => response.destroy()).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        posts,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}

// Debian's chromium, headless, in a fresh profile (Playwright makes one per launch and adds
// --no-sandbox itself when running as root); `env` replaces the browser's environment.
export async function launch(extraArgs = [], env = undefined) {
  const executablePath = process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  return chromium.launch({
    executablePath,
    headless: true,
    env,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...extraArgs],
  });
}

// A fontconfig that shows the browser only DejaVu, so that every face of the window comes from
// the site: {file, remove()}; launch the browser with FONTCONFIG_FILE=file.
export function fontconfigWithoutFaces() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-fonts-'));
  const file = path.join(folder, 'fonts.conf');
  fs.writeFileSync(file, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>${folder}/cache</cachedir>
</fontconfig>
`);
  return {file, remove: () => fs.rmSync(folder, {recursive: true, force: true})};
}

// Opens the program's page and waits until its window shows. `files` replaces drive C or
// current-folder files of the program ({'/c/going32/govcapi.dll': url}; null for no module);
// `init` runs in the page before its own scripts, with `initArg`. The page's errors gather in
// page.lintuvoErrors, and every console line in page.lintuvoConsole, from the start.
export async function openProgram(context, url, {files, init, initArg} = {}) {
  const page = await context.newPage();
  const errors = [];
  const lines = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    lines.push(m);
    if (m.type() === 'error') errors.push(m.text());
  });
  if (files !== undefined) {
    await page.addInitScript((f) => { globalThis.lintuvoLibraryFiles = f; }, files);
  }
  if (init) await page.addInitScript(init, initArg);
  await page.goto(url);
  await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
  page.lintuvoErrors = errors;
  page.lintuvoConsole = lines;
  return page;
}

// Fails the test with a message; prints what passed.
export function check(condition, what) {
  if (!condition) throw new Error('FAILED: ' + what);
  console.log('ok: ' + what);
}

export function equal(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`FAILED: ${what}\n  expected ${e}\n  actual   ${a}`);
  console.log('ok: ' + what);
}

// Runs a test's body and prints "passed" or how it failed, then each clean-up in turn, however
// the body ended. A failure of either fails the test.
export async function runAndReport(body, ...cleanups) {
  try {
    await body();
    console.log('passed');
  } catch (e) {
    console.error(e.stack || String(e));
    process.exitCode = 1;
  } finally {
    for (const cleanup of cleanups) {
      await Promise.resolve().then(cleanup).catch((e) => {
        console.error(String(e));
        process.exitCode = 1;
      });
    }
  }
}

// Runs a test's body with a browser and a server, closing both however it ends.
export async function run(body, folders, serverOptions) {
  const server = await serve(folders || {'/': kSite}, serverOptions);
  const browser = await launch();
  await runAndReport(() => body({server, browser}), () => browser.close(), () => server.close());
}
