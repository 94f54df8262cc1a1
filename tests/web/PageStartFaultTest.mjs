// A first visit where one file of the start goes wrong on the way, from a real server that does
// it, in the engine LINTUVO_ENGINE (chromium or firefox): each of the program's WebAssembly, its
// script, the page's script and its stylesheet never answered, stalled after its headers and half
// its body, empty, or cut short (a script at a statement boundary, so that what came parses).
// Each time the page says, in Chinese and within the start's bound and room for a slow machine,
// that Lintuvo cannot start and what to do, with no engine text on the page and the detail on the
// console. A network that is slow but keeps sending still starts, however long the start takes,
// and so does a page over plain HTTP to a host name, where the browser has no crypto.subtle.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import crypto from 'node:crypto';
import {kSite, check, equal, runAndReport} from './lib/Page.mjs';
import {launchEngine, openSite} from './engines/Engines.mjs';

const engineName = process.env.LINTUVO_ENGINE || 'chromium';
// The page's own bound: the start gives up once nothing of it has arrived for this long.
const kStall = 10;
// Room for a machine several times slower, and a test that runs its cases side by side.
const kSlack = 30;

const kTypes = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.woff2': 'font/woff2', '.json': 'application/json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json'};
const typeOf = (file) => kTypes[path.extname(file)] || 'application/octet-stream';
const read = (file) => fs.readFileSync(path.join(kSite, file));

// The file cut short where what is left still parses: a script at the first statement boundary
// past `fraction` of it after which it is a whole program, a stylesheet after a rule there,
// anything else at that byte.
function cut(file, fraction = 0.5) {
  const body = read(file);
  const from = Math.floor(body.length * fraction);
  if (file.endsWith('.wasm')) return body.subarray(0, from);
  const text = body.toString('utf8');
  for (let i = from; i < text.length - 1; ++i) {
    if (!'};\n'.includes(text[i])) continue;
    const head = text.slice(0, i + 1);
    if (file.endsWith('.css')) return Buffer.from(head);
    try {
      new vm.Script(head);
      return Buffer.from(head);
    } catch (e) {
      // inside a statement still
    }
  }
  throw new Error(`no statement boundary in ${file} past ${fraction}`);
}

// What the server does to the file: each answers with the response it holds open, if any.
const kFaults = {
  'no answer': () => true,
  'headers and half its body, then nothing': (file, response) => {
    const body = read(file);
    response.writeHead(200, {'Content-Type': typeOf(file), 'Content-Length': body.length});
    response.write(body.subarray(0, body.length >> 1));
    return true;
  },
  'empty': (file, response) => {
    response.writeHead(200, {'Content-Type': typeOf(file), 'Content-Length': 0}).end();
  },
  'cut short': (file, response, fraction) => {
    const body = cut(file, fraction);
    response.writeHead(200, {'Content-Type': typeOf(file), 'Content-Length': body.length});
    response.end(body);
  },
};

// Serves the site on 127.0.0.1, the file `faulty` as `fault` has it. Through `pipe` ({rate in
// bytes a second, latency in ms}) every answer shares one slow link, 1 KiB at a time, as a
// slow mobile network gives them; `trickle` ({file: seconds}) sends that file over so long.
function serve({faulty, fault, fraction, pipe, trickle = {}} = {}) {
  let free = 0;
  const sendSlowly = (response, body, seconds) => {
    let offset = 0;
    const chunk = 1024;
    const next = () => {
      if (offset >= body.length) return response.end();
      const piece = body.subarray(offset, offset + chunk);
      offset += piece.length;
      let delay;
      if (seconds) {
        delay = seconds * 1000 * piece.length / body.length;
      } else {
        const now = Date.now();
        const slot = Math.max(now, free);
        free = slot + 1000 * piece.length / pipe.rate;
        delay = free - now;
      }
      setTimeout(() => response.write(piece, next), delay);
    };
    next();
  };
  const server = http.createServer((request, response) => {
    let file = decodeURIComponent(new URL(request.url, 'http://host').pathname).slice(1);
    if (file === '' || file.endsWith('/')) file += 'index.html';
    const full = path.join(kSite, file);
    if (!full.startsWith(path.resolve(kSite)) || !fs.existsSync(full) ||
        !fs.statSync(full).isFile()) {
      response.writeHead(404).end();
      return;
    }
    if (file === faulty) {
      kFaults[fault](file, response, fraction);
      return;
    }
    const body = read(file);
    const answer = () => {
      response.writeHead(200, {'Content-Type': typeOf(file), 'Content-Length': body.length,
        'Cache-Control': 'no-store'});
      if (pipe || trickle[file]) sendSlowly(response, body, trickle[file]);
      else response.end(body);
    };
    if (pipe) setTimeout(answer, pipe.latency);
    else answer();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    port: server.address().port,
    close: () => new Promise((done) => {
      server.closeAllConnections();
      server.close(done);
    }),
  })));
}

// The page's own console lines, from its first script on; a page opened at #old-browser has no
// WebAssembly, as an old browser has none.
function recordConsole() {
  if (location.hash === '#old-browser') delete globalThis.WebAssembly;
  globalThis.lintuvoConsoleLines = [];
  for (const type of ['log', 'warn', 'error']) {
    const original = console[type].bind(console);
    console[type] = (...args) => {
      globalThis.lintuvoConsoleLines.push(args.map(String).join(' '));
      original(...args);
    };
  }
}

// What the page shows: its message that Lintuvo cannot start, if one is in sight; whether the
// program's window is; all the text it shows. Null while no message is, when `message` is asked.
function shown(message) {
  const visible = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility === 'visible';
  };
  const alert = [...document.querySelectorAll('[role=alert]')].find(visible);
  if (message && !alert) return null;
  const form = document.querySelector('.lintuvo-form');
  return {message: alert ? alert.textContent : null, window: !!form && visible(form),
    text: document.body ? document.body.innerText : ''};
}

const kFiles = ['lintuvo.wasm', 'lintuvo.js', 'page.js', 'place.js', 'lintuvo.css'];
const rows = [];
for (const file of kFiles) {
  for (const fault of Object.keys(kFaults)) rows.push({file, fault});
}
// The program's script cut at other boundaries too: near its start and near its end.
rows.push({file: 'lintuvo.js', fault: 'cut short', fraction: 0.2});
rows.push({file: 'lintuvo.js', fault: 'cut short', fraction: 0.9});

// Opens the page at `url` without waiting for its load (which a stalled file holds back).
async function visit(engine, url) {
  const page = await engine.newPage({init: recordConsole});
  await page.evaluate((u) => { location.href = u; }, url).catch(() => {});
  return page;
}

async function failCase(engine, row) {
  const what = `${row.file} ${row.fault}${row.fraction ? ` at ${row.fraction}` : ''}`;
  const server = await serve({faulty: row.file, fault: row.fault, fraction: row.fraction});
  const started = Date.now();
  const page = await visit(engine, `http://127.0.0.1:${server.port}/`);
  try {
    const seen = await page.waitFor(shown, true,
      {seconds: kStall + kSlack + 5, what: `${what}: the message`});
    const seconds = (Date.now() - started) / 1000;
    check(seconds < kStall + kSlack, `${what}: the message shows after ${seconds.toFixed(1)} s`);
    check(seen.message.startsWith('Lintuvo 無法啟動：'), `${what}: it says Lintuvo cannot start`);
    check(!/[A-Za-z0-9]/.test(seen.message.slice('Lintuvo'.length)) &&
      seen.message.includes('網路') && seen.message.includes('重新載入'),
    `${what}: in Chinese, to check the connection and reload (${seen.message})`);
    check(!/[A-Za-z]/.test(seen.text.replace(/Lintuvo/g, '')),
      `${what}: no other text on the page (${JSON.stringify(seen.text)})`);
    check(!seen.window, `${what}: no window`);
    const lines = await page.evaluate(() => globalThis.lintuvoConsoleLines);
    if (row.file === 'page.js') {
      // No script of the page runs to say it: the stylesheet shows the page's own message.
      equal(lines, [], `${what}: nothing of the page ran`);
    } else {
      check(lines.some((l) => l.includes(`127.0.0.1:${server.port}/${row.file}`)),
        `${what}: the console names the file (${lines.join(' | ')})`);
    }
  } finally {
    await page.close();
    await server.close();
  }
}

// The page starts, its window shows, and no message does.
async function startCase(engine, what, options, host = '127.0.0.1') {
  const server = await serve(options);
  const started = Date.now();
  try {
    const page = await openSite(engine, `http://${host}:${server.port}/`, {init: recordConsole});
    const s = await page.evaluate(shown, false);
    check(s.window && s.message === null,
      `${what}: the window shows after ${((Date.now() - started) / 1000).toFixed(1)} s`);
    return page;
  } finally {
    await server.close();
  }
}

let engine;
await runAndReport(async () => {
  engine = await launchEngine(engineName);

  // The page's SHA-256 is the standard one, at every length around its blocks' edges; and so is
  // what the page checks with where the browser has its own (127.0.0.1 is a secure context).
  {
    const page = await startCase(engine, 'a plain start', {});
    const lengths = [0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000, 100000];
    const bytes = crypto.randomBytes(100000);
    const expected = lengths.map((n) => 'sha256-' +
      crypto.createHash('sha256').update(bytes.subarray(0, n)).digest('base64'));
    const got = await page.evaluate(([all, ls]) => ls.map((n) =>
      lintuvoSha256(new Uint8Array(all.slice(0, n)))), [[...bytes], lengths]);
    equal(got, expected, 'the page\'s SHA-256 at lengths ' + lengths.join(', '));
    const digests = await page.evaluate(([all, ls]) => Promise.all(ls.map((n) =>
      lintuvoDigest(new Uint8Array(all.slice(0, n))))), [[...bytes], lengths]);
    equal(digests, expected, 'the browser\'s own SHA-256, as the page reads it');
    equal(await page.evaluate(() => typeof crypto.subtle), 'object', 'which it has there');
    await page.close();
  }

  // All faults side by side: each is its own origin.
  const results = await Promise.allSettled(rows.map((row) => failCase(engine, row)));
  const failures = results.filter((r) => r.status === 'rejected').map((r) => String(r.reason));
  equal(failures, [], `every fault of the start is said (${rows.length} cases)`);

  // A browser without WebAssembly: the page says so, in Chinese, and to use a newer browser.
  {
    const server = await serve({});
    const page = await visit(engine, `http://127.0.0.1:${server.port}/#old-browser`);
    try {
      const seen = await page.waitFor(shown, true, {seconds: kSlack, what: 'the message'});
      equal(seen.message, 'Lintuvo 無法啟動：這個瀏覽器無法執行程式。請重新載入這個網頁；' +
        '如果還是不行，請改用最新版的瀏覽器。', 'without WebAssembly: a newer browser is asked for');
      check((await page.evaluate(() => globalThis.lintuvoConsoleLines))
        .some((l) => l.includes('no WebAssembly')), 'and the console says why');
    } finally {
      await page.close();
      await server.close();
    }
  }

  // Slow, but never still for the bound, and longer than it in all: every file through one link
  // of 32 KiB/s with 400 ms to each answer (the site uncompressed: three times the bytes of a
  // first visit, on a link slower than a slow 3G one); and the WebAssembly alone over half again
  // as long as the bound, the rest at once.
  const slow = [
    startCase(engine, 'every file through a slow link', {pipe: {rate: 32 * 1024, latency: 400}}),
    startCase(engine, `the WebAssembly over ${kStall * 1.5} s`,
      {trickle: {'lintuvo.wasm': kStall * 1.5}}),
  ];
  for (const page of await Promise.all(slow)) await page.close();

  // Over plain HTTP to a host name the page is no secure context: it starts all the same, and a
  // WebAssembly cut short is still refused.
  if (engineName === 'chromium') {
    await engine.close();
    engine = await launchEngine(engineName, {args: ['--host-resolver-rules=MAP lintuvo.test 127.0.0.1']});
    const page = await startCase(engine, 'plain HTTP to a host name', {}, 'lintuvo.test');
    equal(await page.evaluate(() => [isSecureContext, typeof crypto.subtle]),
      [false, 'undefined'], 'no secure context there, no crypto.subtle');
    await page.close();
    const server = await serve({faulty: 'lintuvo.wasm', fault: 'cut short'});
    const cutPage = await visit(engine, `http://lintuvo.test:${server.port}/`);
    try {
      const s = await cutPage.waitFor(shown, true,
        {seconds: kStall + kSlack, what: 'the message there'});
      check(s.message.startsWith('Lintuvo 無法啟動：'), 'there too a WebAssembly cut short is refused');
    } finally {
      await cutPage.close();
      await server.close();
    }
  }
}, () => engine?.close());
