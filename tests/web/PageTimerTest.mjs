// The timer's beat starts at the click itself (the event's timeStamp), not when the page got
// round to handling it: a page busy for 600 ms when the click comes still ticks 1.5 s after
// the click. On the real clock: one interval of waiting.
import {run, openProgram, kSite, check} from './lib/Page.mjs';
import {panel, kCountUp, kInterval} from './lib/Program.mjs';

const kBusy = 600;

await run(async ({server, browser}) => {
  const context = await browser.newContext({viewport: {width: 792, height: 550}});
  const page = await openProgram(context, server.url);
  await page.evaluate((busy) => {
    globalThis.beat = {click: null, tick: null};
    // Runs before the panel's own listener: the page is busy when the program hears the click.
    document.addEventListener('click', (e) => {
      globalThis.beat.click = e.timeStamp;
      const until = performance.now() + busy;
      while (performance.now() < until) { /* busy */ }
    }, true);
    new MutationObserver(() => {
      if (globalThis.beat.tick === null) globalThis.beat.tick = performance.now();
    }).observe(document.querySelector('.lintuvo-label'), {childList: true, subtree: true,
      characterData: true});
  }, kBusy);
  await panel(page, kCountUp).click();
  await page.waitForFunction(() => globalThis.beat.tick !== null, null, {timeout: 10000});
  const {click, tick} = await page.evaluate(() => globalThis.beat);
  const after = tick - click;
  check(after >= kInterval - 1, `the first tick not before one interval from the click (${after.toFixed(1)} ms)`);
  check(after < kInterval + kBusy - 100,
    `the first tick on the click's grid, not ${kBusy} ms later (${after.toFixed(1)} ms)`);
});
