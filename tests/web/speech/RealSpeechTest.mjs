// Real speech in a real browser: the site in the engine LINTUVO_ENGINE (chromium or firefox),
// speaking through a speech-dispatcher with espeak-ng into a PulseAudio null sink of the test's
// own. Clicked for real, the site says each number in Mandarin (the voice the page gives each
// utterance), and the sound captured from the sink holds one utterance per tick, each shorter
// than the beat.
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {serve, kSite, check, equal, runAndReport} from '../lib/Page.mjs';
import {kInterval} from '../lib/Program.mjs';
import {launchEngine, openSite, kPanel, kShown} from '../engines/Engines.mjs';
import {startSound, kFormat} from './SoundServers.mjs';

const engineName = process.env.LINTUVO_ENGINE || 'chromium';
const kTicks = 5;
const kNumerals = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九', '十'];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Every utterance the page hands the real speechSynthesis, with its voice and its events.
function recordSpeech() {
  const said = [];
  globalThis.lintuvoSaid = said;
  const synth = globalThis.speechSynthesis;
  if (!synth) return;
  const speak = synth.speak.bind(synth);
  synth.speak = (utterance) => {
    const entry = {text: utterance.text, lang: utterance.voice ? utterance.voice.lang : null,
      utteranceLang: utterance.lang, started: false, ended: false, error: null};
    said.push(entry);
    utterance.addEventListener('start', () => { entry.started = true; });
    utterance.addEventListener('end', () => { entry.ended = true; });
    utterance.addEventListener('error', (e) => { entry.error = e.error; });
    speak(utterance);
  };
}

// Whether a language tag names Mandarin: espeak-ng's "cmn" (with its scripts), or Chinese of
// any region but Hong Kong's and Macao's.
function isMandarin(tag) {
  const parts = String(tag).toLowerCase().split(/[-_]/);
  if (parts[0] === 'cmn') return true;
  return parts[0] === 'zh' && !parts.some((p) => ['yue', 'hk', 'mo'].includes(p));
}

// The sound's utterances: the capture split where it is silent for 0.3 s or more (the pause
// inside a number's reading is shorter), each utterance's length in seconds.
function utterances(raw) {
  const folder = path.join(path.dirname(raw), 'parts');
  fs.mkdirSync(folder);
  const input = ['-t', 'raw', '-r', String(kFormat.rate), '-e', 'signed', '-b', String(kFormat.bits),
    '-c', String(kFormat.channels), raw];
  execFileSync('sox', [...input, path.join(folder, 'part.wav'),
    'silence', '1', '0.02', '-45d', '1', '0.3', '-45d', ':', 'newfile', ':', 'restart']);
  const lengths = fs.readdirSync(folder).sort().map((name) =>
    Number(execFileSync('soxi', ['-D', path.join(folder, name)], {encoding: 'utf8'})));
  // The last part is what follows the last utterance's silence: nothing.
  return lengths.filter((seconds) => seconds > 0);
}

const sound = await startSound();
let server;
let engine;
await runAndReport(async () => {
  server = await serve({'/': kSite});
  engine = await launchEngine(engineName, {env: sound.env, args: ['--enable-speech-dispatcher']});
  const page = await openSite(engine, server.url, {init: recordSpeech});
  const voices = await page.waitFor(() => speechSynthesis.getVoices().length, undefined,
    {seconds: 120, what: 'the browser to list speech-dispatcher\'s voices'});
  console.log(`${engineName} lists ${voices} voices`);

  // The first gesture: the welcome is said, and heard to its end before the counting.
  await page.click(kShown);
  const welcome = await page.waitFor(() => {
    const first = globalThis.lintuvoSaid[0];
    return first && (first.ended || first.error) ? first : null;
  }, undefined, {seconds: 120, what: 'the welcome to be said'});
  check(welcome.started && welcome.ended && !welcome.error, 'the welcome is said to its end');
  check(isMandarin(welcome.lang), `by a Mandarin voice (${welcome.lang})`);

  const stopRecording = await sound.record();
  await sleep(300);
  await page.click(kPanel, '正數');
  // Each tick's reading, and the last one said to its end, with all the time a slow machine needs.
  await page.waitFor((n) => {
    const ticks = globalThis.lintuvoSaid.slice(1);
    return ticks.length >= n && (ticks[n - 1].ended || ticks[n - 1].error);
  }, kTicks, {seconds: 120, what: `${kTicks} ticks to be said`});
  await page.click(kPanel, '暫停');
  await sleep(kInterval);
  const raw = await stopRecording();
  const ticks = (await page.evaluate(() => globalThis.lintuvoSaid)).slice(1);

  equal(ticks.map((t) => t.text), kNumerals.slice(1, ticks.length + 1),
    'each tick hands the next number to the voice, in Chinese numerals');
  check(ticks.every((t) => isMandarin(t.lang) && t.utteranceLang === t.lang),
    `each in Mandarin (${[...new Set(ticks.map((t) => t.lang))].join(', ')})`);
  check(ticks.every((t) => !t.error || t.error === 'interrupted' || t.error === 'canceled'),
    `none fails (${ticks.map((t) => t.error).filter(Boolean).join(', ') || 'none'})`);
  // The last may have been stopped by the pause before a sound of it was made.
  const heard = ticks.filter((t) => t.started);
  check(heard.length >= kTicks && ticks.slice(0, -1).every((t) => t.started),
    `each tick is spoken (${heard.length} of ${ticks.length} started)`);

  const lengths = utterances(raw);
  console.log('utterances (s): ' + lengths.map((s) => s.toFixed(2)).join(' '));
  equal(lengths.length, heard.length, 'the sink got one utterance per tick');
  check(lengths.every((s) => s > 0.1 && s < kInterval / 1000),
    `each shorter than the beat of ${kInterval / 1000} s`);
}, () => engine?.close(), () => server?.close(), () => sound.close());
