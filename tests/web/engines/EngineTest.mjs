// The site as the web build makes it, in the engine LINTUVO_ENGINE (chromium or firefox-esr):
// it loads, counts on a real click on the beat's real time, and applies a start number typed
// into its box and entered. Waits are generous; no time is asserted.
import {serve, kSite, check, equal, runAndReport} from '../lib/Page.mjs';
import {launchEngine, openSite, shownNumber, enter, kPanel} from './Engines.mjs';

const engineName = process.env.LINTUVO_ENGINE || 'chromium';

const server = await serve({'/': kSite});
let engine;
await runAndReport(async () => {
  engine = await launchEngine(engineName);
  const page = await openSite(engine, server.url, {
    init: () => {
      globalThis.lintuvoErrors = [];
      addEventListener('error', (e) => globalThis.lintuvoErrors.push(String(e.message)));
      addEventListener('unhandledrejection', (e) => globalThis.lintuvoErrors.push(String(e.reason)));
    },
  });
  check(true, `${engineName}: the window shows`);
  const shows = (n, what) => page.waitFor((want) =>
    document.querySelector('.lintuvo-label').textContent === want, String(n), {seconds: 60, what});

  await page.click(kPanel, '正數');
  await shows(1, 'the first tick after a click on 正數');
  await shows(2, 'the second tick');
  check(true, 'a real click on 正數 counts 1, 2');

  await page.click(kPanel, '暫停');
  const paused = Number(await shownNumber(page));
  check(paused >= 2 && paused < 42, `paused at ${paused}`);
  await enter(page, '起始數', '42');
  await page.click(kPanel, '正數');
  await shows(42, 'counting on from the start number entered');
  check(true, 'the start number typed and entered is applied: counting on lands on 42');
  await page.click(kPanel, '暫停');

  equal(await page.evaluate(() => globalThis.lintuvoErrors), [], 'no error in the page');
}, () => engine?.close(), () => server.close());
