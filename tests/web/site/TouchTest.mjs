// The page on phones and tablets, in Chromium's device emulation: every control a touch reaches
// is at least 44 x 44 CSS pixels, a box's touch area (never over a panel) focuses it from a
// tap beside or above it, each panel counts at a tap, the boxes' text is large enough that no
// phone zooms in on it, and a box edited with an on-screen keyboard is applied when that
// keyboard closes; with a mouse and a keyboard only Enter applies. The way to the licence is in
// sight and reached by a tap on every screen, in a landmark, the window clear of it.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {launch, serve} from '../lib/Page.mjs';
import {panel, box, shownNumber, kInterval, kCountUp, kPause, kCountDown, kStartBox, kStepBox}
  from '../lib/Program.mjs';
import {copySite} from './Site.mjs';

const kScreens = [
  {name: 'phone, portrait', width: 390, height: 844, isMobile: true},
  {name: 'phone, landscape', width: 844, height: 390, isMobile: true},
  {name: 'small phone, portrait', width: 375, height: 667, isMobile: true},
  {name: 'small phone, landscape', width: 667, height: 375, isMobile: true},
  {name: 'narrow phone, portrait', width: 360, height: 640, isMobile: true},
  {name: 'tablet, portrait', width: 820, height: 1180, isMobile: true},
  {name: 'tablet, landscape', width: 1180, height: 820, isMobile: true},
  {name: 'small tablet, landscape', width: 1080, height: 810, isMobile: true},
  {name: 'touch screen window', width: 800, height: 600, isMobile: false},
  {name: 'window of the form\'s shape', width: 792, height: 550, isMobile: false},
];
const kBoxes = [kStartBox, kStepBox];
const kPanels = [kCountUp, kPause, kCountDown];

let browser;
let server;
before(async () => {
  browser = await launch();
  server = await serve({'/': process.env.LINTUVO_SITE});
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function open(options) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  await page.clock.install();
  await page.goto(server.url);
  await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
  return {context, page};
}

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width &&
  a.y < b.y + b.height && b.y < a.y + a.height;
const centre = (r) => ({x: r.x + r.width / 2, y: r.y + r.height / 2});

// The page's content outside every landmark (what axe-core's `region` rule reports): the text
// and links shown.
function outsideLandmarks() {
  const landmarks = ['main', 'nav', 'aside', 'header', 'footer', 'form[aria-label]',
    'section[aria-label]', ...['main', 'navigation', 'complementary', 'banner', 'contentinfo',
      'search', 'region', 'form'].map((role) => `[role=${role}]`)].join(', ');
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const outside = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const e = node.parentElement;
    if (!node.textContent.trim() || !e.getClientRects().length) continue;
    if (!e.closest(landmarks)) outside.push(node.textContent.trim());
  }
  return outside;
}

// What a tap at a point reaches first.
const focusedName = (page) => page.evaluate(() => document.activeElement.getAttribute('aria-label'));

for (const screen of kScreens) {
  test(`${screen.name} ${screen.width}x${screen.height}: touch areas, taps and text size`, async () => {
    const {context, page} = await open({viewport: {width: screen.width, height: screen.height},
      isMobile: screen.isMobile, hasTouch: true});
    try {
      const panels = [];
      for (const name of kPanels) {
        const r = await panel(page, name).boundingBox();
        assert.ok(r.width >= 44 && r.height >= 44, `${name}: ${r.width}x${r.height}`);
        panels.push(r);
      }
      for (const name of kBoxes) {
        const r = await box(page, name).boundingBox();
        // The touch area as far as it shows: within the form, which cuts off what runs past
        // its edges, and within the window.
        const area = await box(page, name).evaluate((e) => {
          const label = Array.from(document.querySelectorAll('label'))
            .find((l) => l.control === e);
          const a = label.getBoundingClientRect();
          const f = label.closest('.lintuvo-form').getBoundingClientRect();
          const left = Math.max(a.left, f.left, 0);
          const top = Math.max(a.top, f.top, 0);
          const right = Math.min(a.right, f.right, innerWidth);
          const bottom = Math.min(a.bottom, f.bottom, innerHeight);
          return {x: left, y: top, width: Math.max(0, right - left), height: Math.max(0, bottom - top)};
        });
        assert.ok(area.width >= 44 && area.height >= 44, `${name}'s touch area: ${JSON.stringify(area)}`);
        assert.ok(area.x <= r.x + 0.5 && area.y <= r.y + 0.5 && area.x + area.width >= r.x + r.width - 0.5 &&
          area.y + area.height >= r.y + r.height - 0.5, `${name}'s touch area holds the box`);
        for (const p of panels) assert.ok(!overlaps(area, p), `${name}'s touch area is on no panel`);
        const size = await box(page, name).evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
        assert.ok(size >= 16, `${name}'s text is ${size} px, the least a phone does not zoom in on`);
        assert.equal(await box(page, name).getAttribute('enterkeyhint'), 'done');
        // A tap up to 16 px beside or above its centre focuses it.
        const c = centre(r);
        for (const [dx, dy] of [[0, 0], [-16, 0], [16, 0], [0, -16], [-16, -16], [16, -16]]) {
          await page.evaluate(() => document.activeElement.blur());
          await page.touchscreen.tap(c.x + dx, c.y + dy);
          assert.equal(await focusedName(page), name, `a tap at ${dx}, ${dy} from ${name}'s centre`);
        }
      }
      await page.evaluate(() => document.activeElement.blur());
      // Each panel counts at a tap.
      const number = async () => Number(await shownNumber(page));
      const tick = async () => {
        await page.clock.runFor(kInterval);
        return number();
      };
      await panel(page, kCountUp).tap();
      const first = await tick();
      const up = await tick();
      assert.equal(up, first + 1, `正數 counts up: ${first}, ${up}`);
      await panel(page, kPause).tap();
      await tick();
      assert.equal(await tick(), up, '暫停 stops');
      await panel(page, kCountDown).tap();
      const down = await tick();
      assert.equal(await tick(), down - 1, '倒數 counts down');
      // The way to the licence: in sight, as large a target, beside the window, not on it, in
      // a landmark, and a tap at its centre reaches it.
      assert.deepEqual(await page.evaluate(outsideLandmarks), [], 'all the page shows is in a landmark');
      const about = page.locator('a.lintuvo-about');
      const a = await about.boundingBox();
      assert.ok(a.width >= 44 && a.height >= 44 && a.x >= -0.5 && a.y >= -0.5 &&
        a.x + a.width <= screen.width + 0.5 && a.y + a.height <= screen.height + 0.5,
        `the licence's link in sight: ${JSON.stringify(a)}`);
      const form = await page.locator('.lintuvo-form').boundingBox();
      assert.ok(!overlaps(a, form), `the licence's link ${JSON.stringify(a)} is beside the window ${JSON.stringify(form)}`);
      await page.touchscreen.tap(a.x + a.width / 2, a.y + a.height / 2);
      await page.waitForURL(/about\.html$/, {timeout: 30000});
    } finally {
      await context.close();
    }
  });
}

// Types into a box as an on-screen keyboard does (its keys arrive as typed text), with the box
// first reached by `reach`, then leaves it by a tap or click on the number.
async function editThenLeave(page, name, reach) {
  await reach(box(page, name));
  await page.keyboard.press('End');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Backspace');
  await page.keyboard.type('123');
  assert.equal(await box(page, name).inputValue(), '123');
}

test('on a touch device a box edited and left is applied as Enter applies it', async () => {
  const {context, page} = await open({viewport: {width: 390, height: 844}, isMobile: true,
    hasTouch: true});
  try {
    await editThenLeave(page, kStartBox, (b) => b.tap());
    // The keyboard's Done: the box loses the focus.
    await page.evaluate(() => document.activeElement.blur());
    assert.equal(await box(page, kStartBox).inputValue(), '100', 'applied: at most 100');
    // Left unchanged, it is not applied again; the other box the same way.
    await editThenLeave(page, kStepBox, (b) => b.tap());
    await page.touchscreen.tap(195, 60);
    assert.equal(await box(page, kStepBox).inputValue(), '50', 'a tap elsewhere applies the step: at most 50');
  } finally {
    await context.close();
  }
});

test('with a mouse and keyboard a box left without Enter is not applied', async () => {
  const {context, page} = await open({viewport: {width: 1280, height: 720}});
  try {
    await editThenLeave(page, kStartBox, (b) => b.click());
    await page.mouse.click(640, 60);
    assert.notEqual(await focusedName(page), kStartBox, 'the box lost the focus');
    assert.equal(await box(page, kStartBox).inputValue(), '123', 'not applied');
    await box(page, kStartBox).click();
    await page.keyboard.press('Enter');
    assert.equal(await box(page, kStartBox).inputValue(), '100', 'Enter applies it');
  } finally {
    await context.close();
  }
});

// An engine that knows neither the `inset` shorthand nor ResizeObserver (Safari before 14.1 and
// 13.1) drops the one and lacks the other: the window is fitted all the same.
test('without inset and ResizeObserver the window is still fitted to the page', async () => {
  const copy = copySite();
  const css = path.join(copy.folder, 'lintuvo.css');
  fs.writeFileSync(css, fs.readFileSync(css, 'utf8').replace(/(^|[;{\s])inset\s*:[^;}]*;?/g, '$1'));
  const old = await serve({'/': copy.folder});
  const context = await browser.newContext({viewport: {width: 1000, height: 1000}});
  try {
    await context.addInitScript(() => { delete window.ResizeObserver; });
    const page = await context.newPage();
    await page.goto(old.url);
    await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
    await page.waitForFunction(() => {
      const r = document.querySelector('.lintuvo-form').getBoundingClientRect();
      return Math.abs(r.width - 1000) < 0.5 && Math.abs(r.top - (1000 - 550 * 1000 / 792) / 2) < 0.5;
    }, null, {timeout: 30000});
    await page.setViewportSize({width: 792, height: 1100});
    await page.waitForFunction(() => {
      const r = document.querySelector('.lintuvo-form').getBoundingClientRect();
      return Math.abs(r.width - 792) < 0.5;
    }, null, {timeout: 30000});
  } finally {
    await context.close();
    await old.close();
    copy.remove();
  }
});

// A phone on its side, its notch on the left and right and its home indicator below: nothing a
// child touches lies there.
test('the window, its panels and boxes and the licence\'s link keep out of the safe areas', async () => {
  const context = await browser.newContext({viewport: {width: 844, height: 390}, isMobile: true,
    hasTouch: true});
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const insets = {top: 0, left: 47, right: 47, bottom: 21};
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets});
    await page.goto(server.url);
    await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
    const safe = {x: insets.left, y: insets.top, right: 844 - insets.right, bottom: 390 - insets.bottom};
    await page.waitForFunction((s) => {
      const r = document.querySelector('.lintuvo-form').getBoundingClientRect();
      return r.height > 0 && r.bottom <= s.bottom + 0.5;
    }, safe, {timeout: 30000});
    const targets = [page.locator('.lintuvo-form'), ...kPanels.map((n) => panel(page, n)),
      ...kBoxes.map((n) => box(page, n)), page.locator('a.lintuvo-about')];
    for (const target of targets) {
      const r = await target.boundingBox();
      assert.ok(r.x >= safe.x - 0.5 && r.y >= safe.y - 0.5 && r.x + r.width <= safe.right + 0.5 &&
        r.y + r.height <= safe.bottom + 0.5, `${target}: ${JSON.stringify(r)} within ${JSON.stringify(safe)}`);
    }
  } finally {
    await context.close();
  }
});
