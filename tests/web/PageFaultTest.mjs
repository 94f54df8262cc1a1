// Hostile input and faults on the form's side: 10 kB pasted into a box, characters code page
// 950 lacks, Enter storms while counting, a hidden tab's late wake-up, and a voice module whose
// entries throw or trap: shown in the page's dialog, once, and the program goes on counting.
import {run, kSite, kFixtures, check, equal} from './lib/Page.mjs';
import {watchVoiceLog, reading, kInterval, panel, box, shownNumber, settle,
  kCountUp, kStartBox, kStepBox} from './lib/Program.mjs';

const kDialog = 'dialog.lintuvo-error';

async function open(browser, server, module) {
  const context = await browser.newContext({viewport: {width: 792, height: 550}});
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: server.url});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.clock.install();
  const log = await watchVoiceLog(page, server);
  await page.addInitScript((url) => {
    globalThis.lintuvoLibraryFiles = {'/c/going32/govcapi.dll': url};
  }, server.url + `fixtures/${module}/govcapi.dll`);
  await page.goto(server.url);
  await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await settle(page);
  return {context, page, log, errors};
}

async function boxState(page, name) {
  return box(page, name).evaluate((e) => ({value: e.value, start: e.selectionStart,
    end: e.selectionEnd}));
}

await run(async ({server, browser}) => {
  {
    const {context, page, log, errors} = await open(browser, server, 'logging');

    // 10 kB pasted over the whole text: only what fits the 3 bytes lands.
    let big = '';
    while (big.length < 10240) big += '9數';
    await page.evaluate((t) => navigator.clipboard.writeText(t), big + '\n7');
    await box(page, kStartBox).click();
    await page.keyboard.press('ControlOrMeta+A');
    await page.keyboard.press('ControlOrMeta+V');
    equal(await boxState(page, kStartBox), {value: '9數', start: 2, end: 2},
      '10 kB pasted: the part that fits, caret after it');
    // The same through an input method's commit, in one piece.
    await page.keyboard.press('ControlOrMeta+A');
    await page.keyboard.insertText(big);
    equal((await boxState(page, kStartBox)).value, '9數', '10 kB committed at once: the same');
    // Characters code page 950 has no form for are refused, the rest stays.
    await page.keyboard.press('ControlOrMeta+A');
    await page.keyboard.type('1😀ā2');
    equal((await boxState(page, kStartBox)).value, '12', 'no emoji, no ā: 12');
    await page.keyboard.type('34');
    equal((await boxState(page, kStartBox)).value, '123', 'three bytes at most');
    await page.keyboard.press('Enter');
    equal((await boxState(page, kStartBox)).value, '100', 'Enter applies it as the desktop does');
    equal(await boxState(page, kStartBox), {value: '100', start: 0, end: 0},
      'the text the program sets puts the caret at the start, as a classic box does');

    // An Enter storm in the step box while counting: the beat goes on, one tick an interval.
    await box(page, kStepBox).click();
    await page.keyboard.press('ControlOrMeta+A');
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await panel(page, kCountUp).click();
    const before = (await log.spoken()).length;
    await box(page, kStepBox).click();
    for (let i = 0; i < 300; ++i) await page.keyboard.press('Enter');
    await page.clock.runFor(kInterval);
    equal((await log.spoken()).length, before + 1, '300 Enters: still one tick an interval');
    equal((await boxState(page, kStepBox)).value, '1', 'and the step stays 1');

    // A hidden tab's late wake-up: one tick, not a burst, and back on the grid.
    const counted = (await log.spoken()).length;
    await page.clock.fastForward(5 * kInterval + 300);
    equal((await log.spoken()).length, counted + 1, 'a wake-up 5 intervals late ticks once');
    await page.clock.runFor(kInterval - 300 - 1);
    equal((await log.spoken()).length, counted + 1, 'no tick before the next grid point');
    await page.clock.runFor(1);
    equal((await log.spoken()).length, counted + 2, 'the next tick on the old grid');
    equal(errors, [], 'no error escaped to the page');
    await context.close();
  }

  // The throwing module throws from every entry, so from the welcome on; the faulting one traps
  // on texts that start with an odd digit, so on the first tick (1) and every other one.
  for (const [module, startCounting, shown] of [['throwing', false, 'voice module failed'],
    ['faulting', true, 'RuntimeError: unreachable']]) {
    const {context, page, errors} = await open(browser, server, module);
    const dialog = page.locator(kDialog);
    if (startCounting) {
      await panel(page, kCountUp).click();
      await page.clock.runFor(kInterval);
    }
    await dialog.waitFor({state: 'visible'});
    const message = await dialog.locator('.lintuvo-error-message').textContent();
    equal(message, shown, `${module}: the failure is shown in the page`);
    equal(await dialog.locator('.lintuvo-error-title').textContent(), 'Lintuvo',
      `${module}: under the program's title`);
    await dialog.getByRole('button').click();
    check(!(await dialog.isVisible()), `${module}: the dialog closes`);

    // The program goes on: counting works, and the same failure is not shown again each tick.
    if (!startCounting) {
      await panel(page, kCountUp).click();
      await page.clock.runFor(kInterval);
    }
    equal(await shownNumber(page), '1', `${module}: the number shows despite the failure`);
    await page.clock.runFor(3 * kInterval);
    equal(await shownNumber(page), '4', `${module}: counting goes on, tick by tick`);
    check(!(await dialog.isVisible()), `${module}: the same failure is shown once`);
    equal(errors, [], `${module}: nothing escaped to the page`);
    await context.close();
  }

  // The program's own file does not arrive: the page says the program cannot start.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.route('**/lintuvo.wasm', (route) => route.fulfill({status: 404, body: ''}));
    await page.goto(server.url);
    const failed = page.getByRole('alert');
    await failed.waitFor({timeout: 30000});
    check((await failed.textContent()).startsWith('Lintuvo 無法啟動：'),
      'without its WebAssembly the page says the program cannot start: ' +
      await failed.textContent());
    await context.close();
  }
}, {'/': kSite, '/fixtures/': kFixtures});
