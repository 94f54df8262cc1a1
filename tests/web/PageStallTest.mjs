// The start against a broken network: the voice module's server stalls after its headers and
// 100 bytes, or never answers, or the module comes but its JavaScript never does. Within a few
// seconds the window shows and counts without the module, silent, with one console line that
// names the file and why, and no box.
import fs from 'node:fs';
import path from 'node:path';
import {run, openProgram, kSite, kFixtures, check, equal} from './lib/Page.mjs';
import {panel, shownNumber, kCountUp, kInterval} from './lib/Program.mjs';

const module = fs.readFileSync(path.join(kFixtures, 'logging', 'govcapi.dll'));
const held = [];
const hold = (response) => held.push(response);
const routes = {
  '/stalls/govcapi.dll': (request, response) => {
    response.writeHead(200, {'Content-Type': 'application/octet-stream',
      'Content-Length': String(module.length)});
    response.write(module.subarray(0, 100));
    hold(response);
  },
  '/silent/govcapi.dll': (request, response) => hold(response),
  '/late-script/govcapi.dll': (request, response) => {
    response.writeHead(200, {'Content-Type': 'application/octet-stream'}).end(module);
  },
  '/late-script/VoiceLog.js': (request, response) => hold(response),
};

const rows = [
  {name: 'headers and 100 bytes, then nothing', file: 'stalls/govcapi.dll'},
  {name: 'no answer at all', file: 'silent/govcapi.dll'},
  {name: 'the module, but its JavaScript never', file: 'late-script/govcapi.dll'},
];

await run(async ({server, browser}) => {
  for (const row of rows) {
    const context = await browser.newContext({viewport: {width: 792, height: 550}});
    try {
      const url = server.url + row.file;
      const started = Date.now();
      const page = await openProgram(context, server.url, {files: {'/c/going32/govcapi.dll': url}});
      console.log(`${row.name}: the window after ${Date.now() - started} ms`);
      const first = await shownNumber(page);
      await panel(page, kCountUp).click();
      await page.waitForFunction((n) => document.querySelector('.lintuvo-label').textContent !== n,
        first, {timeout: 10 * kInterval});
      check(true, `${row.name}: the window shows and counts`);
      equal(await page.evaluate(() => globalThis.lintuvoVoiceLog || []), [],
        `${row.name}: without the module`);
      equal(await page.locator('dialog[open]').count(), 0, `${row.name}: no box`);
      equal(page.lintuvoErrors, [], `${row.name}: no error`);
      const warnings = page.lintuvoConsole
        .filter((m) => m.type() === 'warning' && m.text().startsWith('Lintuvo'))
        .map((m) => m.text());
      equal(warnings.length, 1, `${row.name}: one console line`);
      check(warnings[0].includes(url) && /not loaded: no answer within \d+ s/.test(warnings[0]),
        `${row.name}: naming the file and why (${warnings[0]})`);
    } finally {
      await context.close();
    }
  }
}, {'/': kSite}, {routes});
