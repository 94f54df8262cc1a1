// The web build's code page 950 in the engine LINTUVO_ENGINE (chromium or firefox-esr): every
// code read and every character of the basic plane written as Python's cp950 codec does, the
// hanzi through the engine's own big5 decoder; then a hanzi and a full-width digit typed into a
// box of the program's page, each two bytes against its MaxLength of 3, and Enter reading
// them as 0, as any text that is no number. In an engine without a big5 decoder, the program's
// own texts are all there still, and a box refuses any other hanzi, as a character outside the
// code page.
import {serve, kSite, check, equal, runAndReport} from '../lib/Page.mjs';
import {launchEngine, openSite, kBox, kPanel} from '../engines/Engines.mjs';

const engineName = process.env.LINTUVO_ENGINE || 'chromium';
const kStartBox = '起始數';

const server = await serve({'/': kSite, '/cp950/': process.env.LINTUVO_CP950_HOST});
let engine;
await runAndReport(async () => {
  engine = await launchEngine(engineName);

  const host = await engine.newPage();
  await host.goto(server.url + 'cp950/host.html');
  await host.waitFor(() => globalThis.hostReady, undefined, {seconds: 120, what: 'the host'});
  const [count, first] = await host.evaluate(async () => {
    const fixture = new Uint8Array(await (await fetch('cp950.bin')).arrayBuffer());
    Module.cp950Fixture = fixture;
    Module.cp950Differences = [];
    return [Module._cp950_check(fixture.length), Module.cp950Differences];
  });
  equal([count, first], [0, []],
    `${engineName}: every code read and every character written as Python's cp950`);
  await host.close();

  let page = await openSite(engine, server.url);
  const value = () => page.evaluate(([box, name]) =>
    document.querySelector(`${box}[aria-label="${name}"]`).value, [kBox, kStartBox]);
  const clear = async () => {
    await page.click(kBox, kStartBox);
    await page.press('End');
    for (let i = 0; i < 4; ++i) await page.press('Backspace');
  };
  const typeAndSee = async (rows, why) => {
    for (const [typed, kept] of rows) {
      await clear();
      await page.type(typed);
      equal(await value(), kept, `typed ${typed}: the box keeps ${kept}, ${why}`);
    }
  };
  await typeAndSee([['貓貓1', '貓1'], ['１１1', '１1'], ['貓１', '貓'], ['1貓2', '1貓']],
    'at most 3 bytes');
  await page.press('Enter');
  equal(await value(), '0', 'Enter reads a start number with a hanzi as 0');
  await clear();
  await page.type('１');
  await page.press('Enter');
  equal(await value(), '0', 'Enter reads a full-width digit as 0');
  await page.click(kPanel, '正數');
  await page.waitFor(() => document.querySelector('.lintuvo-label').textContent === '0',
    undefined, {seconds: 60, what: 'counting up from 0'});
  check(true, 'counting up starts from 0');
  await page.click(kPanel, '暫停');
  await page.close();

  page = await openSite(engine, server.url, {init: () => {
    const Decoder = TextDecoder;
    globalThis.TextDecoder = class extends Decoder {
      constructor(label, options) {
        if (String(label).trim().toLowerCase() === 'big5') throw new RangeError('no big5 here');
        super(label, options);
      }
    };
  }});
  const texts = await page.evaluate(() =>
    [...document.querySelectorAll('.lintuvo-form *')].filter((e) => e.children.length === 0)
      .map((e) => e.textContent).filter((t) => t.trim() !== '').sort());
  equal(texts, ['100', '倒數', '暫停', '正數', '起始數：', '間隔數：'].sort(),
    'without a big5 decoder: the window\'s texts, exact');
  await typeAndSee([['1貓2', '12'], ['１貓', '１'], ['貓', '']], 'without a big5 decoder');
}, () => engine?.close(), () => server.close());
