// Debian's browser engines driven alike: chromium through playwright-core, firefox-esr through
// WebDriver BiDi with puppeteer-core, each in a profile of its own that goes with it. A page is
// driven through real input only: clicks at an element's centre and keys, as a user gives them.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

// Through require, which also searches NODE_PATH: the drivers live in the build tree.
const require = createRequire(import.meta.url);

export const kEngines = ['chromium', 'firefox'];
const kChromiumArgs = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
// Firefox as a test's: no first-run pages, updates, telemetry or network of its own.
const kFirefoxPrefs = {
  'browser.shell.checkDefaultBrowser': false,
  'app.update.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'network.captive-portal-service.enabled': false,
  'media.webspeech.synth.enabled': true,
};

function executable(names) {
  for (const name of names) {
    if (fs.existsSync(name)) return name;
  }
  throw new Error(`${names.join(' or ')} is missing (scripts/install-deps test installs it)`);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The processes whose command line names `folder`: daemons a browser started there.
export function processesIn(folder) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^[0-9]+$/.test(name))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' ');
      if (command.includes(folder)) found.push({pid: Number(pid), command});
    } catch (e) {
      // ended meanwhile
    }
  }
  return found;
}

// Ends what is still running in `folder` and fails: a test leaves nothing behind.
export function endLeftovers(folder) {
  const left = processesIn(folder);
  for (const {pid} of left) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch (e) {
      // ended meanwhile
    }
  }
  if (left.length > 0) {
    throw new Error('FAILED: left running: ' + left.map((p) => p.command).join('; '));
  }
}

// A scratch HOME and XDG folders, so that an engine writes nothing of the user's; remove()
// deletes them. Firefox asks speech-dispatcher for voices at its start, which would spawn a
// daemon that outlives it: the user's configuration there forbids spawning one.
export function scratchEnv() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-home-'));
  const env = {...process.env, HOME: folder};
  for (const [name, sub] of [['XDG_RUNTIME_DIR', 'run'], ['XDG_CONFIG_HOME', '.config'],
    ['XDG_CACHE_HOME', '.cache'], ['XDG_DATA_HOME', '.local/share']]) {
    env[name] = path.join(folder, sub);
    fs.mkdirSync(env[name], {recursive: true, mode: 0o700});
  }
  delete env.DBUS_SESSION_BUS_ADDRESS;
  fs.mkdirSync(path.join(env.XDG_CONFIG_HOME, 'speech-dispatcher'));
  fs.writeFileSync(path.join(env.XDG_CONFIG_HOME, 'speech-dispatcher', 'speechd.conf'),
    'DisableAutoSpawn\n');
  const remove = () => {
    try {
      endLeftovers(folder);
    } finally {
      fs.rmSync(folder, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
    }
  };
  return {env, remove};
}

// Launches `engine` with the environment `env` (default: a scratch home of its own) and
// Chromium's further `args`; resolves to {name, newPage(init), close}.
export async function launchEngine(engine, {env, args = []} = {}) {
  if (!env) {
    const scratch = scratchEnv();
    try {
      const launched = await launchEngine(engine, {env: scratch.env, args});
      const close = launched.close;
      launched.close = async () => {
        try {
          await close();
        } finally {
          scratch.remove();
        }
      };
      return launched;
    } catch (e) {
      scratch.remove();
      throw e;
    }
  }
  if (engine === 'chromium') {
    const {chromium} = require('playwright-core');
    const browser = await chromium.launch({
      executablePath: process.env.CHROMIUM || executable(['/usr/bin/chromium']),
      headless: true, env, args: [...kChromiumArgs, ...args],
    });
    return {
      name: engine,
      async newPage({init, viewport = {width: 792, height: 550}} = {}) {
        const page = await browser.newPage({viewport});
        if (init) await page.addInitScript(init);
        return wrap(page, (fn, arg) => page.evaluate(fn, arg));
      },
      close: () => browser.close(),
    };
  }
  if (engine === 'firefox') {
    const puppeteer = require('puppeteer-core');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-firefox-'));
    let browser;
    try {
      browser = await puppeteer.launch({
        browser: 'firefox', protocol: 'webDriverBiDi',
        executablePath: process.env.FIREFOX || executable(['/usr/bin/firefox-esr']),
        headless: true, userDataDir: profile, env, extraPrefsFirefox: kFirefoxPrefs,
        protocolTimeout: 120000, timeout: 120000,
      });
    } catch (e) {
      fs.rmSync(profile, {recursive: true, force: true});
      throw e;
    }
    return {
      name: engine,
      async newPage({init, viewport = {width: 792, height: 550}} = {}) {
        const page = await browser.newPage();
        await page.setViewport(viewport);
        if (init) await page.evaluateOnNewDocument(init);
        return wrap(page, (fn, arg) => page.evaluate(fn, arg));
      },
      async close() {
        await browser.close();
        fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
      },
    };
  }
  throw new Error('no such engine: ' + engine);
}

// The same small surface over either driver's page.
function wrap(page, evaluate) {
  const driven = {
    goto: (url) => page.goto(url),
    evaluate,
    // Polls `fn(arg)` in the page until it returns a true value, which it resolves to.
    async waitFor(fn, arg, {seconds = 60, what = 'the page'} = {}) {
      for (const end = Date.now() + seconds * 1000; ;) {
        const value = await evaluate(fn, arg).catch(() => undefined);
        if (value) return value;
        if (Date.now() > end) throw new Error(`FAILED: timed out waiting for ${what}`);
        await sleep(100);
      }
    },
    // A real click at the centre of the element `selector` whose text or accessible name is
    // `name` (any such element when name is undefined).
    async click(selector, name) {
      const [x, y] = await driven.waitFor(([s, n]) => {
        const element = [...document.querySelectorAll(s)].find((e) => n === undefined ||
          e.textContent === n || e.getAttribute('aria-label') === n);
        if (!element) return null;
        const r = element.getBoundingClientRect();
        return r.width > 0 ? [r.x + r.width / 2, r.y + r.height / 2] : null;
      }, [selector, name], {what: `${selector} ${name || ''}`});
      await page.mouse.click(x, y);
    },
    press: (key) => page.keyboard.press(key),
    // The page as drawn, a PNG.
    screenshot: async () => Buffer.from(await page.screenshot()),
    type: (text) => page.keyboard.type(text),
    close: () => page.close(),
  };
  return driven;
}

// The program's controls as the page names them.
export const kPanel = 'button.lintuvo-panel';
export const kBox = 'input.lintuvo-edit';
export const kShown = '.lintuvo-label';

// Opens the program's page and waits for its window.
export async function openSite(engine, url, options) {
  const page = await engine.newPage(options);
  await page.goto(url);
  await page.waitFor(() => document.querySelector('.lintuvo-form.lintuvo-running:not([hidden])') !== null,
    undefined, {seconds: 120, what: 'the window'});
  return page;
}

export const shownNumber = (page) =>
  page.evaluate((s) => document.querySelector(s).textContent, kShown);

// Types `text` into the box `name` and applies it with Enter, as a user does.
export async function enter(page, name, text) {
  await page.click(kBox, name);
  await page.press('End');
  for (let i = 0; i < 4; ++i) await page.press('Backspace');
  await page.type(text);
  await page.press('Enter');
}
