// The window from the page itself, before the program runs: its WebAssembly comes a byte at a
// time from this test's server (the start waits, never giving up on a file that moves) until
// the test lets the rest go. In the engine LINTUVO_ENGINE (chromium or firefox), the window the
// page shows then is the program's once it runs, element for element and pixel for pixel; the
// program takes the page's elements over (one set, none added); and what a child does before
// it runs counts once it does: a start number typed and entered, then a tap on count up; a box
// being typed in keeps the focus as the program takes the window over. An
// element of the page that no component takes (a page of another build) goes. Each case in a
// browser of its own: a service worker would hand the next page the program at once.
import fs from 'node:fs';
import path from 'node:path';
import {serve, kSite, check, equal, runAndReport} from './lib/Page.mjs';
import {launchEngine, enter, kBox, kPanel, kShown} from './engines/Engines.mjs';

const engineName = process.env.LINTUVO_ENGINE || 'chromium';
const wasm = fs.readFileSync(path.join(kSite, 'lintuvo.wasm'));
// The page as another build might have it: one element more in its window, of a component
// this program does not have.
const ghost = '<span class="lintuvo-static-text" data-lintuvo-name="StaticText9">舊</span>';
const otherPage = fs.readFileSync(path.join(kSite, 'index.html'), 'utf8')
  .replace('</div></main>', ghost + '</div></main>');

// Each request for the program's WebAssembly trickles while held, until let go (the service
// worker's own requests too, whenever they come).
let holding = false;
let trickles = [];
const hold = () => {
  holding = true;
};
const letGo = () => {
  holding = false;
  for (const t of trickles) t();
  trickles = [];
};
const routes = {
  '/other.html': (request, response) => {
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'}).end(otherPage);
  },
  '/lintuvo.wasm': (request, response) => {
    response.writeHead(200, {'Content-Type': 'application/wasm', 'Cache-Control': 'no-store',
      'Content-Length': String(wasm.length)});
    let sent = holding ? 1024 : wasm.length;
    response.write(wasm.subarray(0, sent));
    const drip = setInterval(() => response.write(wasm.subarray(sent, ++sent)), 250);
    const rest = () => {
      clearInterval(drip);
      response.end(wasm.subarray(sent));
    };
    response.on('close', () => clearInterval(drip));
    if (holding) trickles.push(rest);
    else rest();
  },
};

// Every element of the window: its name, kind, box on screen, text and the style it is drawn
// with; and whether it is one the page had before the program ran.
function look() {
  const keys = ['font-family', 'font-size', 'font-weight', 'font-style', 'color',
    'background-color', 'line-height', 'text-align', 'box-shadow', 'visibility', 'z-index'];
  return [...document.querySelectorAll('#lintuvo [data-lintuvo-name]')].map((e) => {
    const r = e.getBoundingClientRect();
    const style = getComputedStyle(e);
    return {name: e.getAttribute('data-lintuvo-name'), tag: e.tagName, id: e.id,
      box: [r.x, r.y, r.width, r.height].map((v) => Math.round(v * 100) / 100),
      text: e.tagName === 'INPUT' ? e.value : e.firstChild ? e.firstChild.nodeValue : '',
      style: keys.map((k) => style.getPropertyValue(k)), painted: e.lintuvoSeenBefore === true};
  });
}

// From now on, each style a control's element had before the program changed it.
function watchStyles() {
  globalThis.lintuvoStyleRecords = [];
  const observer = new MutationObserver((records) => {
    for (const r of records) globalThis.lintuvoStyleRecords.push(r);
  });
  observer.observe(document.getElementById('lintuvo'),
    {subtree: true, attributes: true, attributeFilter: ['style'], attributeOldValue: true});
  globalThis.lintuvoStyleObserver = observer;
}

// Each style property a control's element took on the way that is not the one it kept, as
// "name property: value (kept value)".
function stylesOnTheWay() {
  const observer = globalThis.lintuvoStyleObserver;
  const records = [...globalThis.lintuvoStyleRecords, ...observer.takeRecords()];
  observer.disconnect();
  const passed = new Set();
  for (const r of records) {
    const name = r.target.getAttribute('data-lintuvo-name');
    if (!name || r.oldValue === null) continue; // the form's own, or the first write
    const old = document.createElement('div').style;
    old.cssText = r.oldValue;
    for (let i = 0; i < old.length; ++i) {
      const property = old[i];
      const value = old.getPropertyValue(property);
      const kept = r.target.style.getPropertyValue(property);
      if (value !== kept) passed.add(`${name} ${property}: ${value} (${kept})`);
    }
  }
  return [...passed];
}

// Once the window is drawn with its faces: two frames after they are ready.
const drawn = () => document.fonts.ready.then(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
const running = () => document.querySelector('.lintuvo-form.lintuvo-running') !== null;

async function paintedPage(engine, url) {
  const page = await engine.newPage();
  hold();
  await page.goto(url);
  await page.waitFor(() => document.querySelector('.lintuvo-form.lintuvo-placed') !== null,
    undefined, {what: 'the page\'s own window'});
  await page.evaluate(drawn);
  check(!(await page.evaluate(running)), 'the page shows its window while the program is held');
  return page;
}

const server = await serve({'/': kSite}, {routes});
let engine;
await runAndReport(async () => {
  engine = await launchEngine(engineName);

  // The same window, before and after.
  let page = await paintedPage(engine, server.url);
  const before = await page.evaluate(look);
  equal(before.length, 9, `${engineName}: the page's window has the form and its 8 controls`);
  await page.evaluate(() => {
    for (const e of document.querySelectorAll('#lintuvo [data-lintuvo-name]')) e.lintuvoSeenBefore = true;
  });
  const picture = await page.screenshot();
  await page.evaluate(watchStyles);
  letGo();
  await page.waitFor(running, undefined, {what: 'the program'});
  // The program gives each control its properties once they are all read: no control goes
  // through its parent's font, or the default one, on the way to its own.
  equal(await page.evaluate(stylesOnTheWay), [],
    `${engineName}: each control's style written as it stays, nothing else on the way`);
  await page.evaluate(drawn);
  const after = await page.evaluate(look);
  equal(after, before.map((e) => ({...e, painted: true})),
    `${engineName}: the program's window is the page's, element for element, all of them taken over`);
  const names = after.map((e) => e.name);
  equal(new Set(names).size, names.length, `${engineName}: one element for each component`);
  check(picture.equals(await page.screenshot()), `${engineName}: the same pixels before and after`);
  await engine.close();

  // What a child does first counts: a start number entered, then count up. A browser of its
  // own: the first one's service worker has the program now.
  engine = await launchEngine(engineName);
  page = await paintedPage(engine, server.url);
  await enter(page, '起始數', '42');
  await page.click(kPanel, '正數');
  check(!(await page.evaluate(running)), 'done before the program runs');
  letGo();
  await page.waitFor((s) => document.querySelector(s).textContent === '42', kShown,
    {what: 'the count from 42, as entered and tapped before the program ran'});
  check(true, `${engineName}: the early start number and tap count`);
  equal(await page.evaluate(() => document.querySelector('input.lintuvo-edit').value), '42',
    'the box keeps what was entered');
  await engine.close();

  // A box being typed in as the program takes the window over is still the one typed in, and
  // what is typed on goes on where it was.
  engine = await launchEngine(engineName);
  page = await paintedPage(engine, server.url);
  await page.click(kBox, '間隔數');
  await page.press('End');
  await page.press('Backspace');
  await page.type('2');
  letGo();
  await page.waitFor(running, undefined, {what: 'the program'});
  equal(await page.evaluate(() => document.activeElement.getAttribute('data-lintuvo-name')),
    'EditStep', `${engineName}: the step box keeps the focus`);
  await page.type('5');
  await page.press('Enter');
  equal(await page.evaluate(() => document.querySelector('[data-lintuvo-name="EditStep"]').value),
    '25', `${engineName}: typed on into it, and entered`);
  await engine.close();

  // A first paint with an element no component takes: gone once the program runs.
  engine = await launchEngine(engineName);
  page = await paintedPage(engine, server.url + 'other.html');
  check(await page.evaluate(() => document.querySelector('[data-lintuvo-name="StaticText9"]') !== null),
    'the other page shows its element');
  letGo();
  await page.waitFor(running, undefined, {what: 'the program'});
  equal(await page.evaluate(() => [...document.querySelectorAll('#lintuvo [data-lintuvo-name]')]
    .map((e) => e.getAttribute('data-lintuvo-name')).sort()),
  ['', 'EditStartNumber', 'EditStep', 'LabelNumber', 'PanelCCount', 'PanelCount', 'PanelStop',
    'StaticText1', 'StaticText2'], `${engineName}: the program's window alone, without the other`);
}, () => engine?.close(), () => server.close());
