// The start asks for every file it needs once, all of them while the page is read, long before
// the program's window exists (the page's preloads, each taken up by the request it stands for):
// the program, the voice module and its JavaScript, the three faces. No service worker here,
// which fetches the whole site again for itself.
import {serve, launch, kSite, check, equal, fontconfigWithoutFaces, runAndReport}
  from './lib/Page.mjs';

const kStartFiles = ['/lintuvo.js', '/lintuvo.wasm', '/drive_c/going32/govcapi.dll',
  '/drive_c/going32/Speech.js', '/fonts/kai.woff2', '/fonts/ming.woff2', '/fonts/sans.woff2'];

// Without the machine's faces the page uses all three of its own, so every preload must be taken
// up by the request it stands for, or the file would be asked for twice.
const fonts = fontconfigWithoutFaces();
const server = await serve({'/': kSite});
const browser = await launch([], {...process.env, FONTCONFIG_FILE: fonts.file});
await runAndReport(async () => {
  const context = await browser.newContext({viewport: {width: 792, height: 550},
    serviceWorkers: 'block'});
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
    await page.evaluate(() => document.fonts.ready);
    const used = await page.evaluate(() => [...document.fonts]
      .filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '')).sort());
    equal(used, ['Lintuvo Kai', 'Lintuvo Ming', 'Lintuvo Sans'], 'the site\'s three faces are used');
    const asked = server.requests.filter((p) => kStartFiles.includes(p)).sort();
    equal(asked, [...kStartFiles].sort(), 'each file of the start asked for once');
    const timing = await page.evaluate(() => ({
      parsed: performance.getEntriesByType('navigation')[0].domInteractive,
      starts: Object.fromEntries(performance.getEntriesByType('resource').map((e) =>
        [new URL(e.name).pathname, e.startTime])),
    }));
    for (const file of kStartFiles) {
      check(timing.starts[file] < timing.parsed,
        `${file} asked for while the page is read (${timing.starts[file].toFixed(1)} ms, ` +
        `parsed at ${timing.parsed.toFixed(1)} ms)`);
    }
  } finally {
    await context.close();
  }
}, () => browser.close(), () => server.close(), () => fonts.remove());
