// Start to the whole window painted, in headless Chromium: the program's page against a bare
// page with the same texts, faces and colours, in interleaved rounds, each in a fresh browser
// context (nothing cached). "Painted" is the frame after the window's box shows with its fonts
// loaded: two animation frames on, from the navigation's start.
// Usage: node StartBench.mjs [ROUNDS]   (NODE_PATH, LINTUVO_SITE, LINTUVO_WEB_FIXTURES as for the tests)
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {serve, launch, kSite, kFixtures} from '../../tests/web/lib/Page.mjs';

const rounds = Number(process.argv[2] || 20);
const here = path.dirname(fileURLToPath(import.meta.url));

// Resolves, in the page, to the time the window was whole on screen.
function painted() {
  return new Promise((done) => {
    const frames = () => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));
    const whole = () => {
      const form = document.querySelector('.lintuvo-form:not([hidden]), .bare');
      return form && form.querySelector('.lintuvo-panel, .panel');
    };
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

async function measure(browser, url) {
  const context = await browser.newContext({viewport: {width: 792, height: 550}});
  const page = await context.newPage();
  await page.addInitScript(`globalThis.lintuvoPainted = (${painted.toString()})();`);
  await page.goto(url);
  const ms = await page.evaluate(() => globalThis.lintuvoPainted);
  await context.close();
  return ms;
}

const server = await serve({'/': kSite, '/fixtures/': kFixtures, '/bench/': here});
const browser = await launch();
try {
  await measure(browser, server.url); // the first start of the browser itself is not counted
  const rows = [];
  for (let round = 1; round <= rounds; ++round) {
    // Alternating which goes first, so neither always meets a cooler machine.
    const order = round % 2 ? ['lintuvo', 'bare'] : ['bare', 'lintuvo'];
    const ms = {};
    for (const which of order) {
      ms[which] = await measure(browser, which === 'lintuvo' ? server.url : server.url + 'bench/bare.html');
    }
    rows.push({round, 'Lintuvo ms': +ms.lintuvo.toFixed(1), 'bare page ms': +ms.bare.toFixed(1),
      ratio: +(ms.lintuvo / ms.bare).toFixed(2)});
  }
  console.table(rows);
  const ratios = rows.map((r) => r.ratio).sort((a, b) => a - b);
  const median = (v) => v[Math.floor(v.length / 2)];
  const p90 = ratios[Math.min(ratios.length - 1, Math.ceil(0.9 * ratios.length) - 1)];
  console.table([{
    'median Lintuvo ms': median(rows.map((r) => r['Lintuvo ms']).sort((a, b) => a - b)),
    'median bare ms': median(rows.map((r) => r['bare page ms']).sort((a, b) => a - b)),
    'median ratio': median(ratios), 'p90 ratio': p90, goal: '<= 1.2',
  }]);
} finally {
  await browser.close();
  await server.close();
}
