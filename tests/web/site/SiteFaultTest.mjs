// Each file the page needs, missing or cut short on the host, as `scripts/web` serves the site:
// on a first visit the page works (where only the voice or a face is lost) or says that Lintuvo
// cannot start, never a blank page; and for a returning visitor the new build whose file arrives
// so is refused whole, the cached build working on, online and offline.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {launch} from '../lib/Page.mjs';
import {copySite, rebuild, compress, serveSite, openSite, outcome} from './Site.mjs';

// The file, and what the page does without it whole.
const kFiles = [
  {file: 'lintuvo.wasm', fails: true},
  {file: 'lintuvo.js', fails: true},
  {file: 'lintuvo.css', fails: true},
  {file: 'drive_c/going32/govcapi.dll', fails: false},
  {file: 'drive_c/files.json', fails: false},
  {file: 'fonts/kai.woff2', fails: false},
  {file: 'fonts/sans.woff2', fails: false},
];
const kDamages = {
  missing: (file) => fs.rmSync(file),
  'cut short': (file) => fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2)),
};

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const present = kFiles.filter(({file}) => fs.existsSync(path.join(process.env.LINTUVO_SITE, file)));

for (const {file, fails} of present) {
  for (const [damage, apply] of Object.entries(kDamages)) {
    test(`${file} ${damage}: ${fails ? 'the start failure is said' : 'the page works'}`, async () => {
      const copy = copySite();
      apply(path.join(copy.folder, file));
      compress(copy.folder);
      const server = await serveSite(copy.folder);
      const context = await browser.newContext();
      try {
        const page = await context.newPage();
        await page.goto(server.url);
        const result = await outcome(page);
        if (fails) {
          assert.match(result.failed || '', /^Lintuvo 無法啟動：./, JSON.stringify(result));
        } else {
          assert.deepEqual(result, {window: true});
          // It counts: a press moves the number on.
          const number = page.locator('.lintuvo-label').first();
          const start = await number.textContent();
          await page.getByRole('button', {name: '正數', exact: true}).click();
          await page.waitForFunction((s) =>
            document.querySelector('.lintuvo-label').textContent !== s, start, {timeout: 30000});
        }
      } finally {
        await context.close();
        await server.close();
        copy.remove();
      }
    });

    test(`${file} ${damage} in a new build: refused, the cached build goes on`, async () => {
      const copy = copySite();
      const server = await serveSite(copy.folder);
      const context = await browser.newContext();
      try {
        const page = await openSite(context, server.url);
        const cached = await page.evaluate(() => caches.keys());
        // A new build, whose worker the host holds, with this file damaged on the way.
        fs.appendFileSync(path.join(copy.folder, 'page.js'), '\n// another build\n');
        rebuild(copy.folder);
        apply(path.join(copy.folder, file));
        compress(copy.folder);
        const state = await page.evaluate(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          const settled = (w) => w.state === 'redundant' || w.state === 'activated';
          const found = new Promise((done) => {
            registration.addEventListener('updatefound', () => {
              const worker = registration.installing;
              if (settled(worker)) return done(worker.state);
              worker.addEventListener('statechange', () => {
                if (settled(worker)) done(worker.state);
              });
            }, {once: true});
          });
          await registration.update();
          return Promise.race([found,
            new Promise((done) => setTimeout(() => done('no new worker'), 20000))]);
        });
        assert.equal(state, 'redundant', 'the new build is not installed');
        assert.deepEqual(await page.evaluate(() => caches.keys()), cached);
        for (const online of [true, false]) {
          if (!online) await server.close();
          await page.reload();
          assert.deepEqual(await outcome(page), {window: true}, online ? 'online' : 'offline');
          assert.equal(await page.evaluate(() => document.querySelector('.lintuvo-start-failed')),
            null);
        }
      } finally {
        await context.close();
        await server.close();
        copy.remove();
      }
    });
  }
}
