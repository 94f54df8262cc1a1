// The program's page as the tests drive it: the panels and boxes by their names, the voice log
// of the logging fixture module as it grows, and the readings the program hands the voice.
export const kInterval = 1500;
export const kWelcome = Buffer.from(
  'C577AAEFA8CFA5CEA179' + Buffer.from('Vorkasi').toString('hex') + 'A17AB4A3A8D1AABAA179' +
  Buffer.from('Seframi').toString('hex') + 'A17ABCC6A672B1D0BEC7', 'hex');
const kTen = Buffer.from('A451', 'hex'); // 十

// What the voice is given for a number from 0 to 99, as in the desktop tests.
export function reading(n) {
  if (n < 10) return Buffer.from(String(n));
  const tens = Math.floor(n / 10);
  const ones = n % 10;
  return Buffer.concat([Buffer.from(tens === 1 ? '' : String(tens)), kTen,
    Buffer.from(ones ? String(ones) : '')]);
}

export const kCountUp = '正數';
export const kPause = '暫停';
export const kCountDown = '倒數';
export const kStartBox = '起始數';
export const kStepBox = '間隔數';

// The voice log of the logging fixture: read from the page while it lives, and sent by beacon
// as each line is written, so that the lines written while the page is left arrive too.
export async function watchVoiceLog(page, server) {
  await page.addInitScript(() => {
    const log = [];
    log.push = function(...items) {
      for (const item of items) navigator.sendBeacon('/test-report', `${this.length} ${item}`);
      return Array.prototype.push.apply(this, items);
    };
    globalThis.lintuvoVoiceLog = log;
  });
  return {
    async lines() {
      return page.evaluate(() => Array.from(globalThis.lintuvoVoiceLog));
    },
    async spoken() {
      return spokenTexts(await this.lines());
    },
    // The lines sent, in order, once `last` has arrived with every line before it (beacons may
    // arrive out of order).
    async sent(last) {
      const lines = () => {
        const out = [];
        for (const post of server.posts) {
          const space = post.indexOf(' ');
          out[Number(post.slice(0, space))] = post.slice(space + 1);
        }
        return out;
      };
      for (let i = 0; i < 500; ++i) {
        const out = lines();
        const end = out.indexOf(last);
        if (end >= 0 && out.slice(0, end + 1).every((l) => l !== undefined)) return out;
        await new Promise((done) => setTimeout(done, 20));
      }
      return lines();
    },
  };
}

// The bytes of every GOIME_speechText call of a log, without the NUL that ends each.
export function spokenTexts(lines) {
  return lines.filter((l) => l.startsWith('GOIME_speechText ')).map((l) => {
    const data = Buffer.from(l.split(' ')[1], 'hex');
    if (data.length === 0 || data[data.length - 1] !== 0) throw new Error('no NUL: ' + l);
    return data.subarray(0, data.length - 1);
  });
}

export function panel(page, name) {
  return page.getByRole('button', {name, exact: true});
}

export function box(page, name) {
  return page.getByRole('textbox', {name, exact: true});
}

// Types a value into a box through the keyboard and applies it with Enter.
export async function enter(page, name, text) {
  await box(page, name).click();
  await page.keyboard.press('End');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

export async function shownNumber(page) {
  return page.locator('.lintuvo-label').first().textContent();
}

// Lets the page's queued tasks run first (a message, which no fake clock holds back).
export async function settle(page) {
  await page.evaluate(() => new Promise((done) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done();
    channel.port2.postMessage(0);
  }));
}
