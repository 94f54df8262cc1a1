// The window in the page: laid out as the form description says, coloured and lettered as the
// other backends, the panels real buttons and the boxes text boxes for screen readers, and the
// box scaled as a whole to any browser window, centred, clear of the way to the licence, without
// scroll bars.
import {run, openProgram, kSite, check, equal} from './lib/Page.mjs';
import {panel, box, kCountUp, kPause, kCountDown, kStartBox, kStepBox} from './lib/Program.mjs';

// The form description's rectangles (Form1.dfm), and the colours it gives as 0x00BBGGRR.
const kControls = [
  {what: 'the number', find: (p) => p.locator('.lintuvo-label'), rect: [0, 0, 792, 381],
    background: 'rgb(218, 218, 255)', size: '341px', family: 'Arial'},
  {what: kCountUp, find: (p) => panel(p, kCountUp), rect: [0, 381, 264, 169],
    background: 'rgb(255, 232, 208)', size: '85px', family: '標楷體, DFKai-SB, BiauKai'},
  {what: kPause, find: (p) => panel(p, kPause), rect: [264, 381, 264, 169],
    background: 'rgb(170, 170, 255)', size: '85px', family: '標楷體, DFKai-SB, BiauKai'},
  {what: kCountDown, find: (p) => panel(p, kCountDown), rect: [528, 381, 264, 169],
    background: 'rgb(208, 255, 172)', size: '85px', family: '標楷體, DFKai-SB, BiauKai'},
  {what: '起始數：', find: (p) => p.getByText('起始數：'), rect: [28, 352, 84, 23],
    size: '19px', family: '新細明體, PMingLiU'},
  {what: kStartBox, find: (p) => box(p, kStartBox), rect: [112, 350, 45, 27],
    background: 'rgb(255, 255, 255)', size: '19px', family: '新細明體, PMingLiU'},
  {what: '間隔數：', find: (p) => p.getByText('間隔數：'), rect: [644, 352, 84, 23],
    size: '19px', family: '新細明體, PMingLiU'},
  {what: kStepBox, find: (p) => box(p, kStepBox), rect: [728, 350, 45, 27],
    background: 'rgb(255, 255, 255)', size: '19px', family: '新細明體, PMingLiU'},
];

async function formBox(page) {
  return page.locator('.lintuvo-form').evaluate((form) => {
    const r = form.getBoundingClientRect();
    const root = document.documentElement;
    return {left: r.left, top: r.top, width: r.width, height: r.height,
      scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight};
  });
}

await run(async ({server, browser}) => {
  // The form's size, and room below for the way to the licence (44 px high).
  const context = await browser.newContext({viewport: {width: 792, height: 594}});
  const page = await openProgram(context, server.url);

  equal(await page.title(), 'Dorimbo', "the form's caption is the document's title");
  equal(await page.locator('html').getAttribute('lang'), 'zh-Hant-TW', 'the page is zh-Hant-TW');

  for (const c of kControls) {
    const element = c.find(page);
    const r = await element.boundingBox();
    equal([r.x, r.y, r.width, r.height], c.rect, `${c.what} where the description puts it`);
    const style = await element.evaluate((e) => {
      const s = getComputedStyle(e);
      return {background: s.backgroundColor, size: s.fontSize, weight: s.fontWeight,
        family: s.fontFamily};
    });
    if (c.background) equal(style.background, c.background, `${c.what} in its colour`);
    equal(style.size, c.size, `${c.what} in its size`);
    equal(style.weight, '700', `${c.what} in bold`);
    check(style.family.startsWith(c.family), `${c.what} in its face first: ${style.family}`);
  }
  equal(await page.locator('.lintuvo-label').textContent(), '100', 'the number as designed');
  equal(await box(page, kStartBox).inputValue(), '1', 'the start box holds 1');
  equal(await page.locator('.lintuvo-form').evaluate((e) => getComputedStyle(e).backgroundColor),
    'rgb(218, 218, 255)', 'the form in its colour');

  // What a screen reader finds: the page's accessibility tree, from the browser itself.
  const cdp = await context.newCDPSession(page);
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  const named = (role) => nodes.filter((n) => !n.ignored && n.role && n.role.value === role)
    .map((n) => n.name && n.name.value).sort();
  equal(named('button'), [kPause, kCountUp, kCountDown].sort(), 'three buttons by their captions');
  equal(named('textbox'), [kStartBox, kStepBox].sort(), 'two text boxes named by their labels');

  // The panels are reached with the keyboard, in their tab order, and pressed with it.
  await panel(page, kCountUp).focus();
  await page.keyboard.press('Tab');
  equal(await page.evaluate(() => document.activeElement.textContent), kCountDown,
    'Tab goes on in the tab order (倒數 is the second)');
  await panel(page, kPause).focus();
  await page.keyboard.press('Tab');
  check(await page.evaluate(() => document.activeElement.tagName !== 'INPUT'),
    'Tab passes the boxes by, as their TabStop says');

  // Scaled as a whole to any window, aspect kept, no scroll bars: as large as it fits with the
  // way to the licence (in the bottom right corner) beside or below it, centred where that
  // leaves room, else moved from the corner just far enough.
  const link = await page.locator('a.lintuvo-about').boundingBox();
  for (const [width, height] of [[1584, 1100], [1584, 1144], [1000, 1000], [390, 844], [1920, 600],
    [320, 240], [1080, 810], [667, 375], [100, 40]]) {
    const full = Math.min(width / 792, height / 550);
    const roomy = width - 792 * full >= link.width || height - 550 * full >= link.height;
    const clear = Math.max(Math.min((width - link.width) / 792, height / 550),
      Math.min(width / 792, (height - link.height) / 550));
    // A window smaller than the link: the box as large as it fits, under the link.
    const tiny = clear <= 0;
    const scale = roomy || tiny ? full : clear;
    await page.setViewportSize({width, height});
    await page.waitForFunction((s) => {
      const r = document.querySelector('.lintuvo-form').getBoundingClientRect();
      return Math.abs(s * 792 - r.width) < 0.5;
    }, scale);
    const f = await formBox(page);
    const near = (a, b) => Math.abs(a - b) < 0.5;
    check(near(f.width, 792 * scale) && near(f.height, 550 * scale),
      `${width}x${height}: scaled by ${scale.toFixed(3)}, aspect kept`);
    const a = await page.locator('a.lintuvo-about').boundingBox();
    const centredX = near(f.left, (width - f.width) / 2);
    const centredY = near(f.top, (height - f.height) / 2);
    if (tiny) {
      check(centredX && centredY, `${width}x${height}: centred under the link`);
    } else {
      const apart = f.left + f.width <= a.x + 0.5 || f.top + f.height <= a.y + 0.5;
      check(apart && near(a.x + a.width, width) && near(a.y + a.height, height),
        `${width}x${height}: the link in the corner, clear of the window`);
      const movedX = near(f.left + f.width, a.x) && f.left < (width - f.width) / 2;
      const movedY = near(f.top + f.height, a.y) && f.top < (height - f.height) / 2;
      check((centredX || movedX) && (centredY || movedY) && !(movedX && movedY) && f.left >= -0.5 &&
        f.top >= -0.5, `${width}x${height}: centred, or moved from the corner just enough: ${JSON.stringify(f)}`);
    }
    check(!f.scrolls, `${width}x${height}: no scroll bars`);
  }
  // The scaled box still takes presses where its panels are drawn.
  const r = await panel(page, kPause).boundingBox();
  check(r.width > 0 && r.height > 0, 'the pause panel scaled with the box');
  check(page.lintuvoErrors.length === 0 || page.lintuvoErrors.every((e) => e.includes('404')),
    'no error in the page: ' + page.lintuvoErrors.join('; '));
});
