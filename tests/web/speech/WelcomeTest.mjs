// The welcome of the site in the engine LINTUVO_ENGINE (chromium or firefox) when the browser
// lists its voices late, as speech-dispatcher's come seconds after the window: a browser that
// speaks untouched (as Firefox does) says it when they come, with nobody touching the page; a
// number said before they come takes its place. The speech is a stand-in whose voices come when
// the test says, and the page reports no touch until the first pointerdown, as a browser's
// does: the driver's own calls into the page count as one to the engines.
import {serve, kSite, check, equal, runAndReport} from '../lib/Page.mjs';
import {launchEngine, openSite, shownNumber, kPanel} from '../engines/Engines.mjs';
import {fakeSpeech} from '../lib/FakeSpeech.mjs';

const engineName = process.env.LINTUVO_ENGINE || 'chromium';
const kWelcome = '歡迎使用『Vorkasi』提供的『Seframi』數字教學';
const kNumerals = ['零', '一', '二', '三', '四', '五', '六', '七', '八', '九'];

// The page's speech: the tests' stand-in, its voices listed late, and a page that reports no
// touch until its first pointerdown. A script's text, which either driver runs before the page's.
function untouchedUntilPointerdown() {
  let touched = false;
  addEventListener('pointerdown', () => { touched = true; }, true);
  Object.defineProperty(navigator, 'userActivation', {
    value: {get hasBeenActive() { return touched; }, get isActive() { return touched; }},
    configurable: true,
  });
}
const kInit = `(${fakeSpeech})({late: true}); (${untouchedUntilPointerdown})();`;

const spoken = (page) => page.evaluate(() => globalThis.lintuvoSpoken.slice());
const deliver = (page) => page.evaluate(() => globalThis.deliverVoices());
const firstSaid = (page, what) =>
  page.waitFor(() => globalThis.lintuvoSpoken.length > 0, undefined, {seconds: 60, what});

const server = await serve({'/': kSite});
let engine;
await runAndReport(async () => {
  engine = await launchEngine(engineName);

  {
    const page = await openSite(engine, server.url, {init: kInit});
    equal(await spoken(page), [], 'nothing is said before the voices come');
    await deliver(page);
    await firstSaid(page, 'the welcome when the voices come');
    equal(await spoken(page), [kWelcome], 'untouched, the welcome is said when the voices come');
    await page.close();
  }

  {
    const page = await openSite(engine, server.url, {init: kInit});
    const start = await shownNumber(page);
    await page.click(kPanel, '正數');
    await page.waitFor((n) => document.querySelector('.lintuvo-label').textContent !== n, start,
      {seconds: 60, what: 'the first tick'});
    await page.click(kPanel, '暫停');
    const shown = Number(await shownNumber(page));
    await deliver(page);
    await firstSaid(page, 'the number when the voices come');
    const said = await spoken(page);
    check(shown >= 0 && shown < 10, `counting paused on a digit (${shown})`);
    equal(said, [kNumerals[shown]], 'a number said before the voices come takes the welcome\'s place');
    await page.close();
  }
}, () => engine?.close(), () => server.close());
