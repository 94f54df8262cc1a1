// The site under its strict Content-Security-Policy, as a host sends it (the whole header, with
// frame-ancestors, which a meta cannot carry) and as the page's own meta gives it alone: the
// window shows, counts and speaks through the stand-in voice module (its JavaScript a file of the
// site, its styles the page's own), and the browser reports no violation; the policy is in force
// (a style element written into the page is refused).
import {serve, launch, kSite, check, equal, runAndReport} from './lib/Page.mjs';
import {panel, shownNumber, kCountUp, kInterval} from './lib/Program.mjs';
import {fakeSpeech} from './lib/FakeSpeech.mjs';

const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
  "img-src 'self'; font-src 'self'; connect-src 'self'; worker-src 'self'; manifest-src 'self'; " +
  "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

const rows = [
  {name: 'the host\'s header', headers: {'Content-Security-Policy': kPolicy}},
  {name: 'the page\'s meta alone', headers: {}},
];

const browser = await launch();
await runAndReport(async () => {
  for (const row of rows) {
    const server = await serve({'/': kSite}, {headers: row.headers});
    const context = await browser.newContext({viewport: {width: 792, height: 550}});
    try {
      const page = await context.newPage();
      const problems = [];
      page.on('pageerror', (e) => problems.push(String(e)));
      page.on('console', (m) => {
        if (m.type() === 'error' || /Content.Security.Policy/i.test(m.text())) problems.push(m.text());
      });
      await page.addInitScript(() => {
        globalThis.lintuvoViolations = [];
        document.addEventListener('securitypolicyviolation', (e) => {
          globalThis.lintuvoViolations.push(`${e.violatedDirective} ${e.blockedURI}`);
        });
      });
      await page.addInitScript(fakeSpeech);
      await page.goto(server.url);
      await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
      const first = await shownNumber(page);
      await panel(page, kCountUp).click();
      await page.waitForFunction((n) => document.querySelector('.lintuvo-label').textContent !== n,
        first, {timeout: 10 * kInterval});
      check(await shownNumber(page) !== first, `${row.name}: it counts (${first}, then ${await shownNumber(page)})`);
      await page.waitForFunction(() => globalThis.lintuvoSpoken.length >= 2, null, {timeout: 10 * kInterval});
      const spoken = await page.evaluate(() => globalThis.lintuvoSpoken);
      check(spoken.length >= 2, `${row.name}: it speaks through the stand-in module (${spoken.join(', ')})`);
      equal(await page.evaluate(() => globalThis.lintuvoViolations), [], `${row.name}: no violation reported`);
      equal(problems, [], `${row.name}: no error and no policy message on the console`);
      // The policy is in force: a style element, as the backend once wrote one, does nothing.
      const outline = await page.evaluate(() => {
        const style = document.createElement('style');
        style.textContent = '#lintuvo { outline: 7px solid red; }';
        document.head.appendChild(style);
        return getComputedStyle(document.getElementById('lintuvo')).outlineStyle;
      });
      equal(outline, 'none', `${row.name}: the policy is in force (a style element refused)`);
      await page.waitForFunction(() => globalThis.lintuvoViolations.length > 0, null, {timeout: 5000});
      check((await page.evaluate(() => globalThis.lintuvoViolations))[0].startsWith('style-src'),
        `${row.name}: and reported as a violation`);
    } finally {
      await context.close();
      await server.close();
    }
  }
}, () => browser.close());
