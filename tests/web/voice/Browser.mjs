// Headless Chromium for the web voice tests, and a static server over folders of the build, each
// under a path of its own (the site at /).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';

// Through require, which also searches NODE_PATH, wherever the test driver's node_modules is.
const {chromium} = createRequire(import.meta.url)('playwright-core');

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
};

// Serves `folders` ({'/': dir, '/fixtures/': dir, ...}) on 127.0.0.1; resolves to {url, close}.
export function serve(folders) {
  const prefixes = Object.keys(folders).sort((a, b) => b.length - a.length);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const prefix = prefixes.find((p) => url.pathname.startsWith(p));
    let name = prefix === undefined ? null : decodeURIComponent(url.pathname.slice(prefix.length));
    if (name !== null && (name === '' || name.endsWith('/'))) name += 'index.html';
    const file = name === null ? null : path.join(folders[prefix], name);
    if (!file || !file.startsWith(folders[prefix]) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}

const options = () => ({
  executablePath: process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium']).toString().trim(),
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});

// Debian's chromium, headless, in a fresh profile (Playwright makes one per launch); its
// contexts are incognito ones.
export async function launch() {
  return chromium.launch(options());
}

// The same in a profile of its own on disk, as a user's is (Chromium installs no app from an
// incognito window); the folder goes when the context closes.
export async function launchProfile() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-profile-'));
  const context = await chromium.launchPersistentContext(folder, options());
  const close = context.close.bind(context);
  // Chromium may still be writing the profile as it goes.
  context.close = async () => {
    await close();
    fs.rmSync(folder, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
  };
  return context;
}
