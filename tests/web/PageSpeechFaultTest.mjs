// The stand-in voice module against a browser whose speechSynthesis throws from each of its
// parts in turn: the window shows and counts with no box, the module stays silent, and the
// console has one line at most for the failing part.
import {run, openProgram, check, equal} from './lib/Page.mjs';
import {panel, shownNumber, kCountUp, kInterval} from './lib/Program.mjs';
import {fakeSpeech} from './lib/FakeSpeech.mjs';

const rows = [
  {throwing: 'getVoices'},
  {throwing: 'speak'},
  {throwing: 'cancel'},
  {throwing: 'addEventListener'},
  {throwing: 'lookup'},
  {throwing: 'utterance'},
  {throwing: 'voiceschanged', late: true},
];

await run(async ({server, browser}) => {
  for (const row of rows) {
    const what = `${row.throwing} throws`;
    const context = await browser.newContext({viewport: {width: 792, height: 550}});
    try {
      const page = await openProgram(context, server.url, {init: fakeSpeech, initArg: row});
      const first = await shownNumber(page);
      await panel(page, kCountUp).click();
      if (row.late) await page.evaluate(() => globalThis.deliverVoices());
      // Two ticks: speaking and stopping, over and over.
      await page.waitForFunction((n) => document.querySelector('.lintuvo-label').textContent !== n,
        first, {timeout: 10 * kInterval});
      const second = await shownNumber(page);
      await page.waitForFunction((n) => document.querySelector('.lintuvo-label').textContent !== n,
        second, {timeout: 10 * kInterval});
      check(true, `${what}: the window counts (${first}, ${second}, ${await shownNumber(page)})`);
      equal(await page.locator('dialog[open]').count(), 0, `${what}: no box`);
      equal(page.lintuvoErrors, [], `${what}: no error`);
      const warnings = page.lintuvoConsole.map((m) => m.text())
        .filter((text) => text.includes('speech fault'));
      check(warnings.length <= 1, `${what}: one console line at most (${warnings.join(' | ')})`);
      const spoken = await page.evaluate(() => globalThis.lintuvoSpoken);
      if (['speak', 'lookup', 'utterance', 'getVoices', 'voiceschanged'].includes(row.throwing)) {
        equal(spoken, [], `${what}: silent`);
      }
    } finally {
      await context.close();
    }
  }
});
