// Real speech in a real browser: the site in the engine LINTUVO_ENGINE (chromium or firefox),
// speaking through a speech-dispatcher with espeak-ng into a PulseAudio null sink of the test's
// own. Untouched, the page says its welcome as the window shows where the browser lets it
// (Firefox), and at the first touch where the browser refuses (Chromium). Clicked for real, it
// says each number in Mandarin: speech-dispatcher is given each text with a voice that reads it
// with no switch to English (espeak-ng's own phonemes for it), and the sound captured from the
// sink holds one utterance per tick, each shorter than the beat.
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {serve, kSite, check, equal, runAndReport} from '../lib/Page.mjs';
import {kInterval} from '../lib/Program.mjs';
import {launchEngine, kPanel, kShown} from '../engines/Engines.mjs';
import {startSound, kFormat} from './SoundServers.mjs';
import {spokenTexts} from './SpeechDispatcherLog.mjs';

const engineName = process.env.LINTUVO_ENGINE || 'chromium';
const kTicks = 5;
const kNumerals = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九', '十'];
const kWelcome = '歡迎使用『Vorkasi』提供的『Seframi』數字教學';
// What each engine does with the welcome before the page is touched: says it, or refuses it
// with "not-allowed" (Chromium speaks only after a user gesture).
const kUntouched = {chromium: 'refused', firefox: 'said'};
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Every utterance the page hands the real speechSynthesis, with its voice, its events and
// whether the page had been touched, in globalThis.lintuvoSaid and, as each changes, by beacon
// to the test's server: the driver's own calls into the page would count as a touch.
function recordSpeech() {
  const said = [];
  globalThis.lintuvoSaid = said;
  const synth = globalThis.speechSynthesis;
  if (!synth) return;
  const speak = synth.speak.bind(synth);
  synth.speak = (utterance) => {
    const activation = navigator.userActivation;
    const entry = {index: said.length, text: utterance.text,
      lang: utterance.voice ? utterance.voice.lang : null,
      voice: utterance.voice ? utterance.voice.name : null, utteranceLang: utterance.lang,
      touched: activation ? activation.hasBeenActive : null,
      started: false, ended: false, error: null};
    said.push(entry);
    const report = () => navigator.sendBeacon('/test-report', JSON.stringify(entry));
    utterance.addEventListener('start', () => { entry.started = true; report(); });
    utterance.addEventListener('end', () => { entry.ended = true; report(); });
    utterance.addEventListener('error', (e) => { entry.error = e.error; report(); });
    speak(utterance);
  };
}

// The utterances the server has heard of, by index, each as last reported.
function reported(server) {
  const entries = [];
  for (const post of server.posts) {
    const entry = JSON.parse(post);
    entries[entry.index] = entry;
  }
  return entries;
}

// Waits, without touching the page, until utterance `index` has ended or failed.
async function outcome(server, index, seconds, what) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
    const entry = reported(server)[index];
    if (entry && (entry.ended || entry.error)) return entry;
  }
  throw new Error(`FAILED: timed out waiting for ${what}`);
}

// Whether a language tag names Mandarin: espeak-ng's "cmn" (with its scripts), or Chinese of
// any region but Hong Kong's and Macao's.
function isMandarin(tag) {
  const parts = String(tag).toLowerCase().split(/[-_]/);
  if (parts[0] === 'cmn') return true;
  return parts[0] === 'zh' && !parts.some((p) => ['yue', 'hk', 'mo'].includes(p));
}

// espeak-ng's phonemes for `text` read by `voice`, as speech-dispatcher's module reads it. Where
// it switches language for a word it writes the language, "(en)" for English. The welcome's
// Latin names are left out: a voice reads them by its rule for Latin letters, whichever it is.
function phonemes(voice, text) {
  const chinese = text.replace(/[A-Za-z]+/g, ' ');
  return execFileSync('espeak-ng', ['-q', '-x', '-v', voice, chinese], {encoding: 'utf8'}).trim();
}

// The sound's utterances: the capture split where it is silent for 0.3 s or more (the pause
// inside a number's reading is shorter), each utterance's length in seconds. The parts are
// written raw, so each one's length is its size: the last part, what follows the last
// utterance's silence, is empty (some sox versions write that one as a WAV whose header claims
// minutes of sound).
function utterances(raw) {
  const folder = path.join(path.dirname(raw), 'parts');
  fs.mkdirSync(folder);
  const format = ['-t', 'raw', '-r', String(kFormat.rate), '-e', 'signed', '-b', String(kFormat.bits),
    '-c', String(kFormat.channels)];
  execFileSync('sox', [...format, raw, ...format, path.join(folder, 'part.raw'),
    'silence', '1', '0.02', '-45d', '1', '0.3', '-45d', ':', 'newfile', ':', 'restart']);
  const bytesPerSecond = kFormat.rate * kFormat.channels * kFormat.bits / 8;
  return fs.readdirSync(folder).sort()
    .map((name) => fs.statSync(path.join(folder, name)).size / bytesPerSecond)
    .filter((seconds) => seconds > 0);
}

const sound = await startSound();
let server;
let engine;
await runAndReport(async () => {
  server = await serve({'/': kSite});
  engine = await launchEngine(engineName, {env: sound.env, args: ['--enable-speech-dispatcher']});
  const page = await engine.newPage({init: recordSpeech});
  await page.goto(server.url);

  // The welcome, untouched: said as the window shows, or refused until the first touch.
  const first = await outcome(server, 0, 120, 'the welcome, untouched');
  equal(first.text, kWelcome, 'the first utterance is the welcome');
  check(first.touched === false, 'handed over before any touch');
  let welcome = first;
  if (kUntouched[engineName] === 'refused') {
    equal(first.error, 'not-allowed', `${engineName} refuses it untouched`);
    await page.click(kShown);
    welcome = await outcome(server, 1, 120, 'the welcome at the first touch');
    equal(welcome.text, kWelcome, 'the first touch says the welcome');
  }
  check(welcome.started && welcome.ended && !welcome.error, 'the welcome is said to its end');
  check(isMandarin(welcome.lang), `by a Mandarin voice (${welcome.voice}, ${welcome.lang})`);

  const stopRecording = await sound.record();
  await sleep(300);
  await page.click(kPanel, '正數');
  // Each tick's reading, and the last one said to its end, with all the time a slow machine needs.
  await page.waitFor(([from, n]) => {
    const ticks = globalThis.lintuvoSaid.slice(from);
    return ticks.length >= n && (ticks[n - 1].ended || ticks[n - 1].error);
  }, [welcome.index + 1, kTicks], {seconds: 120, what: `${kTicks} ticks to be said`});
  await page.click(kPanel, '暫停');
  await sleep(kInterval);
  const raw = await stopRecording();
  const ticks = (await page.evaluate(() => globalThis.lintuvoSaid)).slice(welcome.index + 1);

  // The first touch was the panel's: a welcome already said is not said again.
  equal(ticks.map((t) => t.text), kNumerals.slice(1, ticks.length + 1),
    'each tick hands the next number to the voice, in Chinese numerals');
  check(ticks.every((t) => isMandarin(t.lang) && t.utteranceLang === t.lang && t.voice === welcome.voice),
    `each in Mandarin, by the welcome's voice (${[...new Set(ticks.map((t) => t.voice))].join(', ')})`);
  check(ticks.every((t) => !t.error || t.error === 'interrupted' || t.error === 'canceled'),
    `none fails (${ticks.map((t) => t.error).filter(Boolean).join(', ') || 'none'})`);
  // The last may have been stopped by the pause before a sound of it was made.
  const heard = ticks.filter((t) => t.started);
  check(heard.length >= kTicks && ticks.slice(0, -1).every((t) => t.started),
    `each tick is spoken (${heard.length} of ${ticks.length} started)`);

  // What speech-dispatcher was given: the texts begun, in order, each with the voice the page
  // chose (Chromium names it with the module after it), which reads it with no English.
  const given = spokenTexts(sound.speechLog);
  const begun = [welcome, ...heard];
  equal(given.slice(0, begun.length).map((g) => g.text), begun.map((t) => t.text),
    'speech-dispatcher is given the welcome and each tick\'s text');
  const voices = [...new Set(given.map((g) => g.voice))];
  check(voices.length === 1 && voices[0] !== null &&
    (welcome.voice === voices[0] || welcome.voice.startsWith(voices[0] + ' ')),
  `with the voice the page chose (${voices.join(', ')})`);
  const readings = given.map(({voice, text}) => ({text, read: phonemes(voice, text)}));
  for (const {text, read} of readings) console.log(`${text}: ${read}`);
  const wrong = readings.filter(({read}) => read === '' || read.includes('(en)'));
  check(wrong.length === 0,
    `which reads every text as Mandarin (in English: ${wrong.map((r) => r.text).join(', ') || 'none'})`);

  const lengths = utterances(raw);
  console.log('utterances (s): ' + lengths.map((s) => s.toFixed(2)).join(' '));
  equal(lengths.length, heard.length, 'the sink got one utterance per tick');
  check(lengths.every((s) => s > 0.1 && s < kInterval / 1000),
    `each shorter than the beat of ${kInterval / 1000} s`);
}, () => engine?.close(), () => server?.close(), () => sound.close());
