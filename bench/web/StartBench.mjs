// Start to the whole window painted, in headless Chromium: the program's page against a bare
// page with the same texts, faces and colours, in interleaved rounds, each in a fresh browser
// context (nothing cached). "Painted" is the frame after the window's box shows with its fonts
// loaded: two animation frames on, from the navigation's start. Three configurations: the
// machine's own faces, the site's WOFF2 faces (a browser that sees no Chinese or Liberation face
// of the machine), and those at a CPU four times slower (a low-end phone).
// Usage: node StartBench.mjs [ROUNDS]   (NODE_PATH, LINTUVO_SITE, LINTUVO_WEB_FIXTURES as for the tests)
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {serve, launch, kSite, kFixtures, fontconfigWithoutFaces}
  from '../../tests/web/lib/Page.mjs';

const rounds = Number(process.argv[2] || 20);
const here = path.dirname(fileURLToPath(import.meta.url));

// Resolves, in the page, to the time the window was whole on screen.
function painted() {
  return new Promise((done) => {
    const frames = () => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));
    const whole = () => {
      const form = document.querySelector('.lintuvo-form.lintuvo-placed:not([hidden]), .bare');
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

async function measure(browser, url, cpuRate) {
  const context = await browser.newContext({viewport: {width: 792, height: 550}});
  const page = await context.newPage();
  if (cpuRate > 1) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpuRate});
  }
  await page.addInitScript(`globalThis.lintuvoPainted = (${painted.toString()})();`);
  await page.goto(url);
  const ms = await page.evaluate(() => globalThis.lintuvoPainted);
  await context.close();
  return ms;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

async function configuration(server, name, {env, cpuRate = 1}) {
  const browser = await launch([], env);
  try {
    await measure(browser, server.url, cpuRate); // the first start of the browser itself is not counted
    const rows = [];
    for (let round = 1; round <= rounds; ++round) {
      // Alternating which goes first, so neither always meets a cooler machine.
      const order = round % 2 ? ['lintuvo', 'bare'] : ['bare', 'lintuvo'];
      const ms = {};
      for (const which of order) {
        ms[which] = await measure(browser,
          which === 'lintuvo' ? server.url : server.url + 'bench/bare.html', cpuRate);
      }
      rows.push({lintuvo: ms.lintuvo, bare: ms.bare, ratio: ms.lintuvo / ms.bare});
    }
    const ratios = rows.map((r) => r.ratio).sort((a, b) => a - b);
    return {
      configuration: name,
      'median Lintuvo ms': +median(rows.map((r) => r.lintuvo)).toFixed(1),
      'median bare ms': +median(rows.map((r) => r.bare)).toFixed(1),
      'median ratio': +median(ratios).toFixed(2),
      'p90 ratio': +ratios[Math.min(ratios.length - 1, Math.ceil(0.9 * ratios.length) - 1)].toFixed(2),
      goal: '<= 1.2',
    };
  } finally {
    await browser.close();
  }
}

const server = await serve({'/': kSite, '/fixtures/': kFixtures, '/bench/': here});
const fonts = fontconfigWithoutFaces();
try {
  const woff2 = {...process.env, FONTCONFIG_FILE: fonts.file};
  const table = [];
  table.push(await configuration(server, 'local faces', {}));
  table.push(await configuration(server, 'WOFF2 faces', {env: woff2}));
  table.push(await configuration(server, 'WOFF2, CPU x4', {env: woff2, cpuRate: 4}));
  console.table(table);
} finally {
  fonts.remove();
  await server.close();
}
