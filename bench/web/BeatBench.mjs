// The beat in headless Chromium, on the real clock: the lateness of each tick against the grid
// that the click on 正數 starts (the click event's timeStamp plus k intervals), and the main
// thread's time per tick (the browser's own TaskDuration and ScriptDuration, over the run).
// A tick is seen when the number changes (a mutation observer: the end of the timer's task).
// Usage: node BeatBench.mjs [TICKS]   (NODE_PATH, LINTUVO_SITE as for the tests; about 1.5 s a tick)
import {serve, launch, kSite} from '../../tests/web/lib/Page.mjs';

const ticks = Number(process.argv[2] || 64);
const kInterval = 1500;

const server = await serve({'/': kSite});
const browser = await launch();
try {
  const context = await browser.newContext({viewport: {width: 792, height: 550}});
  const page = await context.newPage();
  await page.addInitScript(() => {
    globalThis.lintuvoBeat = {click: null, ticks: []};
    document.addEventListener('click', (e) => { globalThis.lintuvoBeat.click = e.timeStamp; }, true);
    new MutationObserver(() => {
      const label = document.querySelector('.lintuvo-label');
      if (label && !label.lintuvoWatched) {
        label.lintuvoWatched = true;
        new MutationObserver(() => globalThis.lintuvoBeat.ticks.push(performance.now()))
          .observe(label, {childList: true, characterData: true, subtree: true});
      }
    }).observe(document, {childList: true, subtree: true});
  });
  await page.goto(server.url);
  await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries(
    (await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metrics();
  await page.getByRole('button', {name: '正數', exact: true}).click();
  await page.waitForFunction((n) => globalThis.lintuvoBeat.ticks.length >= n, ticks,
    {timeout: (ticks + 5) * kInterval, polling: 500});
  const after = await metrics();
  const {click, ticks: seen} = await page.evaluate(() => globalThis.lintuvoBeat);

  const late = seen.slice(0, ticks).map((t, i) => t - (click + (i + 1) * kInterval));
  const sorted = [...late].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  const mean = (v) => v.reduce((s, x) => s + x, 0) / v.length;
  // Least squares slope of lateness over the tick number: drift in ms per tick.
  const ks = late.map((_, i) => i + 1);
  const km = mean(ks);
  const lm = mean(late);
  const slope = ks.reduce((s, k, i) => s + (k - km) * (late[i] - lm), 0) /
    ks.reduce((s, k) => s + (k - km) ** 2, 0);
  const fixed = (v) => +v.toFixed(2);
  console.table(late.map((l, i) => ({tick: i + 1, 'lateness ms': fixed(l)})));
  console.table([{
    ticks, 'min ms': fixed(sorted[0]), 'median ms': fixed(at(0.5)), 'p99 ms': fixed(at(0.99)),
    'max ms': fixed(sorted[sorted.length - 1]), 'goal p99': '<= 2',
    'over 2 ms': late.filter((l) => Math.abs(l) > 2).length,
    'drift ms/tick': +slope.toFixed(4), 'first 10 mean': fixed(mean(late.slice(0, 10))),
    'last 10 mean': fixed(mean(late.slice(-10))),
  }]);
  const per = (name) => fixed(1000 * (after[name] - before[name]) / ticks);
  console.table([{
    'main thread ms/tick (TaskDuration)': per('TaskDuration'),
    'script ms/tick': per('ScriptDuration'), 'layout ms/tick': per('LayoutDuration'),
    'style ms/tick': per('RecalcStyleDuration'),
  }]);
} finally {
  await browser.close();
  await server.close();
}
