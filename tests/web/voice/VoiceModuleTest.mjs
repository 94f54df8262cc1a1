// The web voice module and the library loader in headless Chromium, through the program's own
// TSpeechModule (SpeechHost.cpp): which modules load from where, every call with its bytes, and
// the stand-in module's speech against a fake speechSynthesis whose voices the test chooses.
//
// Run by CTest with LINTUVO_SPEECH_HOST (the host's page folder), LINTUVO_WEB_FIXTURES (the
// fixture modules' folders) and LINTUVO_VOICE_DRIVE_C (the drive C folder of the stand-in module).
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {serve, launch} from './Browser.mjs';

const siteFolder = process.env.LINTUVO_SPEECH_HOST;
const fixturesFolder = process.env.LINTUVO_WEB_FIXTURES;
const voiceFolder = process.env.LINTUVO_VOICE_DRIVE_C;
let server;
let browser;

before(async () => {
  server = await serve({'/': siteFolder, '/fixtures/': fixturesFolder, '/voice/': voiceFolder});
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const kVoiceModule = 'voice/going32/govcapi.dll';
const kVoiceFiles = {'/c/going32/govcapi.dll': kVoiceModule};
const fixture = (name) => `fixtures/${name}/govcapi.dll`;
const hex = (bytes) => Buffer.from(bytes, 'binary').toString('hex').toUpperCase();
const cp950 = (text) => new TextDecoder('big5').decode(Buffer.from(text, 'binary'));

// Code page 950 texts of the program, as bytes in a binary string.
const kTen = '\xA4\x51';
const kHundred = '\xA6\xCA';
const kWelcome = '\xC5\x77\xAA\xEF\xA8\xCF\xA5\xCE\xA1\x79Vorkasi\xA1\x7A\xB4\xA3\xA8\xD1\xAA\xBA' +
  '\xA1\x79Seframi\xA1\x7A\xBC\xC6\xA6\x72\xB1\xD0\xBE\xC7';

// A fake speechSynthesis: voices [lang, name, flags] listed at once, or only when the page calls
// deliverVoices() (late); every call is recorded through the binding recordSpeech. The page's
// user activation is faked too, as the first pointerdown sets it: the driver's own calls into
// the page count as gestures to Chromium. An utterance spoken is pending, then begins, then
// ends; with `slow` it stays pending.
//
// With `refuses`, speak() before the first gesture is refused, and nothing is pending:
// 'not-allowed' ends the utterance in that error at once, as Chromium's does; 'silently' gives
// it no event at all, as some phones do. Without it the fake speaks before any gesture, as
// Firefox does.
function fakeSpeech({voices, late, refuses, slow}) {
  const record = (...call) => window.recordSpeech(call);
  let activated = false;
  addEventListener('pointerdown', () => { activated = true; }, true);
  Object.defineProperty(navigator, 'userActivation', {
    value: {get hasBeenActive() { return activated; }, get isActive() { return activated; }},
    configurable: true,
  });
  // Voices are local and not the default unless their flags say so: 'd' default, 'r' remote.
  const all = voices.map(([lang, name, flags = '']) =>
    ({lang, name, voiceURI: name, localService: !flags.includes('r'), default: flags.includes('d')}));
  let listed = late ? [] : all;
  const synth = new EventTarget();
  synth.getVoices = () => listed.slice();
  // The utterances spoken and not ended, begun or not.
  let queue = [];
  Object.defineProperty(synth, 'pending', {get: () => queue.some((u) => !u.begun)});
  Object.defineProperty(synth, 'speaking', {get: () => queue.some((u) => u.begun)});
  const tell = (utterance, type, fields = {}) =>
    utterance.dispatchEvent(Object.assign(new Event(type), fields));
  synth.speak = (utterance) => {
    if (refuses && !activated) {
      record('refused', utterance.text);
      if (refuses === 'not-allowed') tell(utterance, 'error', {error: 'not-allowed'});
      return;
    }
    record('speak', utterance.text, utterance.voice && utterance.voice.name);
    queue.push(utterance);
    if (slow) return;
    setTimeout(() => {
      utterance.begun = true;
      tell(utterance, 'start');
      setTimeout(() => {
        queue = queue.filter((u) => u !== utterance);
        tell(utterance, 'end');
      });
    });
  };
  synth.cancel = () => {
    record('cancel');
    queue = [];
  };
  window.deliverVoices = () => {
    listed = all;
    synth.dispatchEvent(new Event('voiceschanged'));
  };
  Object.defineProperty(window, 'speechSynthesis', {value: synth, configurable: true});
  window.SpeechSynthesisUtterance = class extends EventTarget {
    constructor(text) {
      super();
      this.text = text;
      this.voice = null;
      this.lang = '';
    }
  };
}

// A page of the host with `files` (file system path -> URL) as its library files, and, given
// `voices`, the fake speechSynthesis; `calls` collects what the fake recorded.
async function openHost({files, voices, late = false, activate = true, speak = null, refuses = false,
  slow = false}) {
  const page = await browser.newPage();
  const calls = [];
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.exposeFunction('recordSpeech', (call) => calls.push(call));
  await page.addInitScript((f) => { globalThis.lintuvoLibraryFiles = f; }, files);
  if (voices) await page.addInitScript(fakeSpeech, {voices, late, refuses, slow});
  await page.goto(server.url + 'host.html' + (speak === null ? '' : `?speak=${hex(speak)}`));
  await page.waitForFunction(() => window.hostReady === true);
  // Chromium speaks only after the page's first user gesture.
  if (activate) await page.mouse.click(2, 2);
  const host = {
    page, calls, errors,
    load: () => page.evaluate(() => Module._speech_load()),
    speak: (bytes) => page.evaluate((h) => Module.ccall('speech_speak', null, ['string'], [h]), hex(bytes)),
    stop: () => page.evaluate(() => Module._speech_stop()),
    unload: () => page.evaluate(() => Module._speech_unload()),
    log: () => page.evaluate(() => globalThis.lintuvoVoiceLog || []),
    // Lets the bindings deliver what the page recorded so far.
    settle: () => page.evaluate(() => new Promise((done) => setTimeout(done, 50))),
  };
  return host;
}

const speakLine = (bytes) => `GOIME_speechText ${hex(bytes + '\0')}`;

test('the search order: drive C first, then the current folder, both entries or nothing', async (t) => {
  const rows = [
    {name: 'drive C only', files: {'/c/going32/govcapi.dll': fixture('logging')}, loaded: true},
    {name: 'the current folder only', files: {'govcapi.dll': fixture('logging')}, loaded: true},
    {name: 'drive C lacks an entry, the current folder has both',
      files: {'/c/going32/govcapi.dll': fixture('one-entry'), 'govcapi.dll': fixture('logging')},
      loaded: false},
    {name: 'drive C holds no library, the current folder does',
      files: {'/c/going32/govcapi.dll': fixture('not-a-library'), 'govcapi.dll': fixture('logging')},
      loaded: true},
    {name: 'a folder in drive C\'s place', files: {'/c/going32/govcapi.dll/x': fixture('logging')},
      loaded: false},
    {name: 'a listed file the site lacks', files: {'/c/going32/govcapi.dll': fixture('none')},
      loaded: false},
    {name: 'no module anywhere', files: {}, loaded: false},
  ];
  for (const row of rows) {
    await t.test(row.name, async () => {
      const host = await openHost({files: row.files});
      try {
        assert.equal(await host.load(), row.loaded ? 1 : 0);
        await host.speak('7');
        await host.stop();
        await host.unload();
        const expected = row.loaded ?
          ['load', 'GOIME_stopSpeech', speakLine('7'), 'GOIME_stopSpeech', 'GOIME_stopSpeech', 'unload'] :
          [];
        assert.deepEqual(await host.log(), expected);
        assert.deepEqual(host.errors, []);
      } finally {
        await host.page.close();
      }
    });
  }
});

test('a library file put in place after the start: loaded at once unless it carries JavaScript', async (t) => {
  // The loader compiles such a file when asked; JavaScript can only be imported before the start.
  const rows = [
    {name: 'a module without JavaScript', module: fixture('one-entry'), bound: 1},
    {name: 'a module with JavaScript', module: fixture('logging'), bound: -1},
  ];
  for (const row of rows) {
    await t.test(row.name, async () => {
      const host = await openHost({files: {}});
      try {
        const entries = await host.page.evaluate(async (url) => {
          const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
          Module.FS.mkdirTree('/c/going32');
          Module.FS.writeFile('/c/going32/govcapi.dll', bytes);
          return Module.ccall('library_entry', 'number', ['string', 'string'],
            ['c:\\going32\\govcapi.dll', 'GOIME_speechText']);
        }, server.url + row.module);
        assert.equal(entries, row.bound);
        // The program's own search: the one-entry module is no voice module, the other not loaded.
        assert.equal(await host.load(), 0);
        assert.deepEqual(await host.log(), []);
      } finally {
        await host.page.close();
      }
    });
  }
});

test('without speechSynthesis the stand-in module says nothing and fails nowhere', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript((f) => {
    globalThis.lintuvoLibraryFiles = f;
    delete window.speechSynthesis;
    delete Window.prototype.speechSynthesis;
  }, kVoiceFiles);
  try {
    await page.goto(server.url + 'host.html');
    await page.waitForFunction(() => window.hostReady === true);
    assert.equal(typeof (await page.evaluate(() => window.speechSynthesis)), 'undefined');
    assert.equal(await page.evaluate(() => Module._speech_load()), 1);
    await page.evaluate((h) => Module.ccall('speech_speak', null, ['string'], [h]), hex(kWelcome));
    await page.evaluate(() => Module._speech_stop());
    await page.evaluate(() => Module._speech_unload());
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('the logging module gets every byte, and its log is a file beside it', async () => {
  const host = await openHost({files: {'/c/going32/govcapi.dll': fixture('logging')}});
  try {
    assert.equal(await host.load(), 1);
    const texts = ['', '1' + kHundred, '2' + kTen + '1', kWelcome, '\x81\xFF\x7F'];
    for (const text of texts) await host.speak(text);
    const expected = ['load'];
    for (const text of texts) expected.push('GOIME_stopSpeech', speakLine(text));
    assert.deepEqual(await host.log(), expected);
    const file = await host.page.evaluate(() =>
      new TextDecoder().decode(Module.FS.readFile('/c/going32/govcapi.log')));
    assert.equal(file, expected.join('\n') + '\n');
  } finally {
    await host.page.close();
  }
});

test('a module unloaded and loaded again: the new entries take the old ones\' places, each called', async () => {
  const host = await openHost({files: {'/c/going32/govcapi.dll': fixture('logging')}});
  try {
    const expected = [];
    for (const text of ['1', '2', '3']) {
      assert.equal(await host.load(), 1);
      await host.speak(text);
      await host.unload();
      expected.push('load', 'GOIME_stopSpeech', speakLine(text), 'GOIME_stopSpeech', 'unload');
    }
    assert.deepEqual(await host.log(), expected);
  } finally {
    await host.page.close();
  }
});

test('a module whose entries fail: the failure reaches the caller, the next call goes on', async (t) => {
  await t.test('a trap in the speak entry for an odd digit', async () => {
    const host = await openHost({files: {'/c/going32/govcapi.dll': fixture('faulting')}});
    try {
      assert.equal(await host.load(), 1);
      await assert.rejects(host.speak('3'), /unreachable/);
      await host.speak('4');
      assert.deepEqual(await host.log(),
        ['load', 'GOIME_stopSpeech', speakLine('3'), 'GOIME_stopSpeech', speakLine('4')]);
    } finally {
      await host.page.close();
    }
  });
  await t.test('a JavaScript error thrown by both entries', async () => {
    const host = await openHost({files: {'/c/going32/govcapi.dll': fixture('throwing')}});
    try {
      assert.equal(await host.load(), 1);
      await assert.rejects(host.stop(), /voice module failed/);
      await assert.rejects(host.stop(), /voice module failed/);
      // Unloading ends "not loaded" all the same, and the failure is passed on. A JavaScript
      // error is no C++ exception: it unwinds past the catch that would release the library,
      // which a page cannot unmap anyway; nothing calls into the module again.
      await assert.rejects(host.unload(), /voice module failed/);
      await host.speak('4');
      await host.stop();
      assert.deepEqual(await host.log(),
        ['load', 'GOIME_stopSpeech', 'GOIME_stopSpeech', 'GOIME_stopSpeech']);
    } finally {
      await host.page.close();
    }
  });
});


test('the stand-in module chooses Mandarin, Taiwan\'s first, Cantonese only without it, never another language', async (t) => {
  const rows = [
    {voices: [['en-US', 'English'], ['zh-CN', 'Mainland'], ['zh-TW', 'Taiwan']], voice: 'Taiwan'},
    {voices: [['en-US', 'English'], ['zh-CN', 'Mainland']], voice: 'Mainland'},
    {voices: [['en-US', 'English'], ['zh-HK', 'Hong Kong'], ['zh-CN', 'Mainland']], voice: 'Mainland'},
    {voices: [['en', 'English', 'd'], ['yue', 'Cantonese'], ['cmn', 'Mandarin']], voice: 'Mandarin'},
    {voices: [['en-US', 'English'], ['zh-HK', 'Hong Kong']], voice: 'Hong Kong'},
    {voices: [['zh-CN', 'Remote', 'r'], ['zh-SG', 'Local'], ['zh-CN', 'Default', 'dr']], voice: 'Default'},
    {voices: [['zh_TW', 'Underscore'], ['cmn-Hant-TW', 'Mandarin']], voice: 'Underscore'},
    {voices: [['en-US', 'English']], voice: null},
    {voices: [['en-US', 'English'], ['zu-ZA', 'Zulu'], ['zh', 'Bare']], voice: 'Bare'},
    {voices: [['cmn', 'Chinese (Mandarin, latin as English)'], ['cmn-LATN-PINYIN', 'Chinese (Mandarin, latin as Pinyin)']],
      voice: 'Chinese (Mandarin, latin as Pinyin)'},
  ];
  for (const row of rows) {
    await t.test(row.voices.map(([lang]) => lang).join(', '), async () => {
      const host = await openHost({files: kVoiceFiles, voices: row.voices});
      try {
        assert.equal(await host.load(), 1);
        await host.speak('5');
        await host.settle();
        const expected = [['cancel'], ['cancel']];
        if (row.voice) expected.push(['speak', '五', row.voice]);
        assert.deepEqual(host.calls, expected);
      } finally {
        await host.page.close();
      }
    });
  }
});

test('the stand-in module says readings in numerals, other texts as they are', async () => {
  const host = await openHost({files: kVoiceFiles, voices: [['zh-TW', 'Taiwan']]});
  try {
    assert.equal(await host.load(), 1);
    const rows = [
      ['0', '零'], ['7', '七'], [kTen, '十'], [kTen + '3', '十三'], ['2' + kTen, '二十'],
      ['2' + kTen + '1', '二十一'], ['9' + kTen + '9', '九十九'], ['1' + kHundred, '一百'],
      ['2' + kHundred, '兩百'], ['12', '12'], ['-5', '-5'], [kWelcome, cp950(kWelcome)],
    ];
    for (const [text] of rows) await host.speak(text);
    await host.settle();
    const spoken = host.calls.filter(([name]) => name === 'speak').map(([, text]) => text);
    assert.deepEqual(spoken, rows.map(([, said]) => said));
    // Cancel before every speak: the module's own, after the program's stop.
    const names = host.calls.map(([name]) => name);
    assert.deepEqual(names, rows.flatMap(() => ['cancel', 'cancel', 'speak']));
  } finally {
    await host.page.close();
  }
});

test('texts said in one moment: the last one is spoken once the moment ends, a stop in it drops them', async () => {
  const host = await openHost({files: kVoiceFiles, voices: [['zh-TW', 'Taiwan']]});
  try {
    assert.equal(await host.load(), 1);
    const sayAll = (texts, stop) => host.page.evaluate(([hexes, stop]) => {
      for (const h of hexes) Module.ccall('speech_speak', null, ['string'], [h]);
      if (stop) Module._speech_stop();
    }, [texts.map(hex), stop]);
    await sayAll(['7', '8'], false);
    await host.settle();
    assert.deepEqual(host.calls, [['cancel'], ['cancel'], ['cancel'], ['cancel'],
      ['speak', '八', 'Taiwan']]);
    host.calls.length = 0;
    await sayAll(['9'], true);
    await host.settle();
    assert.deepEqual(host.calls, [['cancel'], ['cancel'], ['cancel']]);
  } finally {
    await host.page.close();
  }
});

test('the stand-in module says nothing for an empty text or bytes that are not code page 950', async () => {
  const host = await openHost({files: kVoiceFiles, voices: [['zh-TW', 'Taiwan']]});
  try {
    assert.equal(await host.load(), 1);
    await host.speak('');
    await host.speak('\x81');
    await host.stop();
    await host.settle();
    assert.deepEqual(host.calls, [['cancel'], ['cancel'], ['cancel'], ['cancel'], ['cancel']]);
  } finally {
    await host.page.close();
  }
});

test('voices listed late: the last text waits for them, a stop drops it', async (t) => {
  const voices = [['en-US', 'English'], ['zh-TW', 'Taiwan']];
  await t.test('the welcome is said once the voices come', async () => {
    const host = await openHost({files: kVoiceFiles, voices, late: true});
    try {
      assert.equal(await host.load(), 1);
      await host.speak(kWelcome);
      await host.settle();
      assert.deepEqual(host.calls, [['cancel'], ['cancel']]);
      await host.page.evaluate(() => window.deliverVoices());
      await host.settle();
      assert.deepEqual(host.calls, [['cancel'], ['cancel'], ['speak', cp950(kWelcome), 'Taiwan']]);
    } finally {
      await host.page.close();
    }
  });
  await t.test('a newer text takes the waiting one\'s place', async () => {
    const host = await openHost({files: kVoiceFiles, voices, late: true});
    try {
      await host.load();
      await host.speak(kWelcome);
      await host.speak('1');
      await host.page.evaluate(() => window.deliverVoices());
      await host.settle();
      assert.deepEqual(host.calls.filter(([n]) => n === 'speak'), [['speak', '一', 'Taiwan']]);
    } finally {
      await host.page.close();
    }
  });
  await t.test('nothing is said after a stop', async () => {
    const host = await openHost({files: kVoiceFiles, voices, late: true});
    try {
      await host.load();
      await host.speak(kWelcome);
      await host.stop();
      await host.page.evaluate(() => window.deliverVoices());
      await host.settle();
      assert.deepEqual(host.calls.filter(([n]) => n === 'speak'), []);
    } finally {
      await host.page.close();
    }
  });
});

test('before the first gesture: said at once, or at the first press by a browser that refuses it', async (t) => {
  const welcome = cp950(kWelcome);
  const said = (text) => ['speak', text, 'Taiwan'];
  // Each row: the fake's refusal, whether the voices come late, what the page does before the
  // first press ('voices' delivers them, a text speaks it, 'stop' stops), and the calls before
  // and after two presses, past the program's stop and the module's cancel of the welcome.
  const rows = [
    {name: 'a browser that speaks at once: the welcome as the window shows, not again at a press',
      before: [said(welcome)], after: []},
    {name: 'a browser slow to begin: not said again at a press while it is pending', slow: true,
      before: [said(welcome)], after: []},
    {name: 'voices listed late: the welcome when they come, with no press', late: true,
      steps: ['voices'], before: [said(welcome)], after: []},
    {name: 'voices listed late after a number: the number only', late: true, steps: ['1', 'voices'],
      before: [['cancel'], ['cancel'], said('一')], after: []},
    {name: 'refused with not-allowed: the welcome at the first press', refuses: 'not-allowed',
      before: [['refused', welcome]], after: [said(welcome)]},
    {name: 'refused in silence: the welcome at the first press', refuses: 'silently',
      before: [['refused', welcome]], after: [said(welcome)]},
    {name: 'refused, voices listed late: the welcome at the first press after they come',
      refuses: 'not-allowed', late: true, steps: ['voices'], before: [['refused', welcome]],
      after: [said(welcome)]},
    {name: 'refused, then a number refused too: the number only at the first press',
      refuses: 'not-allowed', steps: ['1'],
      before: [['refused', welcome], ['cancel'], ['cancel'], ['refused', '一']], after: [said('一')]},
    {name: 'refused, then stopped: nothing at the first press', refuses: 'not-allowed',
      steps: ['stop'], before: [['refused', welcome], ['cancel']], after: []},
  ];
  for (const row of rows) {
    await t.test(row.name, async () => {
      const host = await openHost({files: kVoiceFiles, voices: [['en-US', 'English'], ['zh-TW', 'Taiwan']],
        late: row.late, refuses: row.refuses, slow: row.slow, activate: false, speak: kWelcome});
      try {
        for (const step of row.steps || []) {
          await host.settle();
          if (step === 'voices') await host.page.evaluate(() => window.deliverVoices());
          else if (step === 'stop') await host.stop();
          else await host.speak(step);
        }
        await host.settle();
        const before = [['cancel'], ['cancel'], ...row.before];
        assert.deepEqual(host.calls, before, 'before a press');
        await host.page.mouse.click(2, 2);
        await host.settle();
        await host.page.mouse.click(2, 2);
        await host.settle();
        assert.deepEqual(host.calls, [...before, ...row.after], 'after two presses');
      } finally {
        await host.page.close();
      }
    });
  }
});

test('unloading the stand-in module stops its speech and its listening', async () => {
  const host = await openHost({files: kVoiceFiles, voices: [['zh-TW', 'Taiwan']], late: true});
  try {
    await host.load();
    await host.speak(kWelcome);
    await host.unload();
    await host.page.evaluate(() => window.deliverVoices());
    await host.settle();
    // The program's stop before speaking, the module's own cancel, the stop of unloading, and
    // the module's cancel when it is released; nothing said when the voices come.
    assert.deepEqual(host.calls, [['cancel'], ['cancel'], ['cancel'], ['cancel']]);
  } finally {
    await host.page.close();
  }
});
