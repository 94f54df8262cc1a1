// The program in the page with the logging fixture module at drive C: the panels clicked, the
// boxes typed into and applied with Enter through the browser's input events, every call the
// voice gets checked as the desktop end-to-end tests check them. Time is the page's fake clock,
// moved by the test, so ticks are checked to the millisecond without waiting for them.
import {run, openProgram, kSite, kFixtures, check, equal} from './lib/Page.mjs';
import {watchVoiceLog, spokenTexts, reading, kWelcome, kInterval, panel, enter, shownNumber, settle,
  kCountUp, kPause, kCountDown, kStartBox, kStepBox} from './lib/Program.mjs';

function same(a, b) {
  return Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
}

await run(async ({server, browser}) => {
  const context = await browser.newContext({viewport: {width: 792, height: 550}});
  const page = await context.newPage();
  await page.clock.install();
  const log = await watchVoiceLog(page, server);
  await page.addInitScript((url) => {
    globalThis.lintuvoLibraryFiles = {'/c/going32/govcapi.dll': url};
  }, server.url + 'fixtures/logging/govcapi.dll');
  await page.goto(server.url);
  await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
  // From here the page's time moves only as the test moves it.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await settle(page);

  equal((await log.lines())[0], 'load', 'the module is loaded first');
  check((await log.spoken()).length === 1 && same((await log.spoken())[0], kWelcome), 'the welcome is spoken');

  // Count up: the first tick one full interval after the click, then on the beat.
  await panel(page, kCountUp).click();
  await page.clock.runFor(kInterval - 1);
  equal((await log.spoken()).length, 1, 'nothing before a full interval');
  await page.clock.runFor(1);
  check(same((await log.spoken())[1], reading(1)), 'the first tick reads 1');
  equal(await shownNumber(page), '1', 'and shows it');
  await page.clock.runFor(kInterval);
  check(same((await log.spoken())[2], reading(2)), 'the next tick, one interval on, reads 2');

  // Pause: nothing more is said, however long it lasts.
  await panel(page, kPause).click();
  await page.clock.runFor(3 * kInterval);
  equal((await log.spoken()).length, 3, 'nothing while paused');

  // The boxes, each applied with Enter while paused: start at 42, step 10.
  await enter(page, kStartBox, '42');
  await enter(page, kStepBox, '10');
  await page.clock.runFor(300);
  equal((await log.spoken()).length, 3, 'Enter alone does not tick');

  // Counting on from there lands on the start number, then moves by the step.
  await panel(page, kCountUp).click();
  await page.clock.runFor(kInterval);
  check(same((await log.spoken())[3], reading(42)), 'counting on lands on the start number 42');
  await page.clock.runFor(kInterval);
  check(same((await log.spoken())[4], reading(52)), 'then moves by the step to 52');

  // Turning round while counting keeps the beat: the next tick comes on the old grid; pressing
  // the running direction again changes nothing either.
  await page.clock.runFor(500);
  await panel(page, kCountDown).click();
  await page.clock.runFor(400);
  await panel(page, kCountDown).click();
  await page.clock.runFor(kInterval - 500 - 400 - 1);
  equal((await log.spoken()).length, 5, 'no tick before the old grid point');
  await page.clock.runFor(1);
  check(same((await log.spoken())[5], reading(42)), 'turned round on the old grid: 42');

  // Every text went out after a stop of whatever was being said.
  const lines = await log.lines();
  check(lines.every((line, i) => !line.startsWith('GOIME_speechText') ||
    lines[i - 1] === 'GOIME_stopSpeech'), 'every text went out after a stop');

  // Leaving the page closes the window as the desktop closes it: stop, then unload. The page's
  // own pagehide event first, where the log can be read whole afterwards.
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
  const closed = await log.lines();
  equal(closed.slice(lines.length, lines.length + 1), ['GOIME_stopSpeech'],
    'the close query stops the voice first');
  equal(closed.slice(-2), ['GOIME_stopSpeech', 'unload'], 'then the module is unloaded');
  equal(spokenTexts(closed).length, 6, 'nothing spoken after');
  await page.clock.runFor(3 * kInterval);
  equal((await log.lines()).length, closed.length, 'and nothing happens after that');

  // Leaving for real: the program has ended already, and says nothing more.
  await page.goto('about:blank');
  const sent = await log.sent('unload');
  equal(sent.slice(0, closed.length), closed, 'the beacons carried the same log');
  equal(sent.length, closed.length, 'nothing more when the page is left');
}, {'/': kSite, '/fixtures/': kFixtures});
