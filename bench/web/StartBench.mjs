// Start to the whole window painted, in headless Chromium: the program's page against a bare
// page with the same texts, faces and colours, in interleaved rounds. "Painted" is the frame after
// the window's box shows with its fonts loaded: two animation frames on, from the navigation's
// start. Configurations: the machine's own faces, the site's WOFF2 faces (a browser that sees no
// Chinese or Liberation face of the machine), those at a CPU four times slower (a low-end phone),
// and those over a slow mobile network (Slow 4G); each as a first visit (a fresh browser context:
// nothing cached) and, but for the network, as a repeat visit (the same context loaded once
// before: the browser's cache, and the program's service worker). On a first visit the program's
// page is also tapped on 正數 the moment it is painted: "tap counted" is when the program took
// that tap (at once, or when it had started and replayed it), beside the bare page's paint.
// Usage: node StartBench.mjs [ROUNDS]   (NODE_PATH, LINTUVO_SITE, LINTUVO_WEB_FIXTURES as for the tests)
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {serve, launch, kSite, kFixtures, fontconfigWithoutFaces}
  from '../../tests/web/lib/Page.mjs';

const rounds = Number(process.argv[2] || 20);
const here = path.dirname(fileURLToPath(import.meta.url));
// Lighthouse's "Slow 4G": 150 ms round trips, 1.6 Mbit/s down, 750 kbit/s up.
const kSlow4G = {offline: false, latency: 150, downloadThroughput: 1638.4 * 1024 / 8,
  uploadThroughput: 750 * 1024 / 8};

// In the page: globalThis.lintuvoShown resolves to the time the window's last text was on
// screen (the browser's own Element Timing: the frame that first showed it, in its face), and
// globalThis.lintuvoPainted to the time the page had drawn the window whole and had its faces,
// and the main thread was free again: two animation frames on. With `tap`, the window's 正數 is
// clicked once it is shown, and lintuvoTapCounted resolves to the time the program had it (the
// program marks its window running once it has replayed what came early).
function painted(tap) {
  const kTexts = 6; // the number, the three panels, the two boxes' captions
  const running = () => document.querySelector('.lintuvo-form.lintuvo-running');
  let counted;
  globalThis.lintuvoTapCounted = new Promise((done) => { counted = done; });
  const tapNow = () => {
    document.querySelector('[data-lintuvo-name="PanelCount"]').click();
    if (running()) {
      counted(performance.now());
      return;
    }
    new MutationObserver((_, observer) => {
      if (!running()) return;
      observer.disconnect();
      counted(performance.now());
    }).observe(document, {subtree: true, attributes: true, attributeFilter: ['class']});
  };
  const texts = '.lintuvo-label, .lintuvo-panel, .lintuvo-static-text, .bare > div';
  new MutationObserver(() => {
    for (const el of document.querySelectorAll(texts)) {
      if (!el.hasAttribute('elementtiming')) el.setAttribute('elementtiming', 'lintuvo-text');
    }
  }).observe(document, {childList: true, subtree: true});
  globalThis.lintuvoShown = new Promise((done) => {
    const shown = new Map();
    new PerformanceObserver((list, observer) => {
      for (const e of list.getEntries()) {
        if (e.identifier === 'lintuvo-text' && e.element) shown.set(e.element, e.renderTime || e.loadTime);
      }
      if (shown.size < kTexts) return;
      observer.disconnect();
      done(Math.max(...shown.values()));
      if (tap) tapNow();
    }).observe({type: 'element', buffered: true});
  });
  globalThis.lintuvoPainted = new Promise((done) => {
    const whole = () => {
      const form = document.querySelector('.lintuvo-form.lintuvo-placed:not([hidden]), .bare');
      return form && form.querySelector('.lintuvo-panel, .panel');
    };
    const frames = () => requestAnimationFrame(() => requestAnimationFrame(() => {
      done(performance.now());
    }));
    const ready = () => document.fonts.ready.then(frames);
    if (whole()) return ready();
    new MutationObserver((_, observer) => {
      if (whole()) {
        observer.disconnect();
        ready();
      }
    }).observe(document, {childList: true, subtree: true, attributes: true});
  });
}

async function measure(browser, url, {cpuRate = 1, network = null, repeat = false, tap = false}) {
  const context = await browser.newContext({viewport: {width: 792, height: 550}});
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (cpuRate > 1) await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpuRate});
  if (network) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', network);
  }
  await page.addInitScript(`(${painted.toString()})(${tap});`);
  if (repeat) {
    await page.goto(url);
    await page.evaluate(() => Promise.all([globalThis.lintuvoShown, globalThis.lintuvoPainted]));
    // The program's worker has all it keeps before the visit that counts.
    await page.evaluate(() => navigator.serviceWorker && document.querySelector('.lintuvo-form') &&
      navigator.serviceWorker.ready);
  }
  await page.goto(url);
  const [ms, frames] = await page.evaluate(() =>
    Promise.all([globalThis.lintuvoShown, globalThis.lintuvoPainted]));
  const tapped = tap ? await page.evaluate(() => globalThis.lintuvoTapCounted) : null;
  await context.close();
  return {ms, frames, tapped};
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const p90 = (v) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.ceil(0.9 * v.length) - 1)];
const fixed = (x, digits = 1) => +x.toFixed(digits);

async function configuration(server, name, {env, goal = 1.2, ...how}) {
  const browser = await launch([], env);
  try {
    await measure(browser, server.url, how); // the first start of the browser itself is not counted
    const rows = [];
    for (let round = 1; round <= rounds; ++round) {
      // Alternating which goes first, so neither always meets a cooler machine.
      const order = round % 2 ? ['lintuvo', 'bare'] : ['bare', 'lintuvo'];
      const r = {};
      for (const which of order) {
        r[which] = await measure(browser,
          which === 'lintuvo' ? server.url : server.url + 'bench/bare.html',
          {...how, tap: how.tap && which === 'lintuvo'});
      }
      rows.push({lintuvo: r.lintuvo.ms, bare: r.bare.ms, tapped: r.lintuvo.tapped,
        framesRatio: r.lintuvo.frames / r.bare.frames});
    }
    const ratios = rows.map((r) => r.lintuvo / r.bare);
    const row = {
      configuration: name,
      'Lintuvo ms': fixed(median(rows.map((r) => r.lintuvo))),
      'bare ms': fixed(median(rows.map((r) => r.bare))),
      'ratio median': fixed(median(ratios), 2),
      'ratio p90': fixed(p90(ratios), 2),
      'ratio min..max': `${Math.min(...ratios).toFixed(2)}..${Math.max(...ratios).toFixed(2)}`,
      goal: `<= ${goal}`,
      'two frames on: ratio median': fixed(median(rows.map((r) => r.framesRatio)), 2),
    };
    if (how.tap) {
      const tapRatios = rows.map((r) => r.tapped / r.bare);
      row['tap counted ms'] = fixed(median(rows.map((r) => r.tapped)));
      row['tap ratio median (<= 1.5)'] = fixed(median(tapRatios), 2);
      row['tap ratio p90'] = fixed(p90(tapRatios), 2);
    }
    return row;
  } finally {
    await browser.close();
  }
}

// The site's gzip copies, as a host sends them (brotli only goes over HTTPS).
const server = await serve({'/': kSite, '/fixtures/': kFixtures, '/bench/': here}, {compressed: true});
const fonts = fontconfigWithoutFaces();
try {
  const woff2 = {...process.env, FONTCONFIG_FILE: fonts.file};
  const table = [];
  for (const repeat of [false, true]) {
    const visit = repeat ? 'repeat' : 'first';
    const tap = !repeat;
    table.push(await configuration(server, `local faces, ${visit}`, {repeat, tap}));
    table.push(await configuration(server, `WOFF2 faces, ${visit}`, {env: woff2, repeat, tap}));
    table.push(await configuration(server, `WOFF2, CPU x4, ${visit}`,
      {env: woff2, cpuRate: 4, repeat, tap}));
  }
  table.push(await configuration(server, 'WOFF2, Slow 4G, first',
    {env: woff2, network: kSlow4G, tap: true, goal: 1.3}));
  console.table(table);
} finally {
  fonts.remove();
  await server.close();
}
