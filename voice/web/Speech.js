// The voice module's speech on the browser's speechSynthesis: the JavaScript beside the module
// file, which its imports name (platform/library/web/Library.js). Texts come as code page 950
// bytes; a number's reading has its digits written as Chinese numerals, as the Windows module
// does, and is said by a Chinese voice: Mandarin of Taiwan first, then any other Mandarin, then
// Cantonese where the device has no Mandarin voice; never another language's voice. Among
// equals, one that reads the numerals as Mandarin, not through English.
//
// Speaking cancels what is being said, then speaks, once the program's work of the moment is
// done; both return at once. A text that cannot be said yet waits, the last one only: until the
// browser lists its voices (some list them late, with "voiceschanged"). A browser that speaks only after the page's first user gesture refuses
// what is said before it (Chromium with the error "not-allowed", others in silence): at that
// gesture the last text said, if it never began and the browser holds nothing to say, is said
// again. Stopping drops what waits. Whatever the browser's speech throws, the module stays
// silent and says so on the console, once for each kind of failure; nothing leaves its entries.

const kTen = '十';
const kHundred = '百';
const kNumerals = '零一二三四五六七八九';

function isDigit(c) {
  return c >= '0' && c <= '9';
}

// Only digits, 十 and 百, with no two digits side by side.
function isReading(text) {
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (isDigit(c)) {
      if (i + 1 < text.length && isDigit(text[i + 1])) return false;
    } else if (c !== kTen && c !== kHundred) {
      return false;
    }
  }
  return true;
}

// "1百" is 一百, "2十1" is 二十一, "0" is 零; 2 before 百 is 兩, as 200 is said.
export function spokenText(text) {
  if (!isReading(text)) return text;
  let spoken = '';
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (!isDigit(c)) spoken += c;
    else if (c === '2' && text[i + 1] === kHundred) spoken += '兩';
    else spoken += kNumerals[c.charCodeAt(0) - 48];
  }
  return spoken;
}

// The Chinese languages a voice may speak, as a tag's language and extended language subtags
// name them ("zh-yue" is Cantonese, "zh-guoyu" Mandarin); a bare "zh" is Mandarin, as the
// devices that speak it mean it. Other Chinese languages (Min Nan, Hakka, Wu...) do not read
// Mandarin, the language the program teaches.
const kMandarin = ['cmn', 'guoyu'];
const kCantonese = ['yue'];
// Regions whose "zh" voices speak Cantonese: Hong Kong and Macao.
const kCantoneseRegions = ['hk', 'mo'];

// 0 for Mandarin of Taiwan, 1 any other Mandarin, 2 Cantonese, -1 another language. Tags come
// as "zh-TW", "zh_TW", "cmn-Hant-TW", "yue-HK", "ZH-hk" and so on.
export function voiceRank(lang) {
  const parts = String(lang || '').replace(/_/g, '-').toLowerCase().split('-');
  let language = parts[0];
  let rest = parts.slice(1);
  if (language === 'zh' && rest.length > 0 && /^([a-z]{3}|[a-z]{5,8})$/.test(rest[0])) {
    language = rest[0]; // an extended language: zh-cmn, zh-yue, zh-min-nan
    rest = rest.slice(1);
  }
  const region = rest.find((part) => /^([a-z]{2}|[0-9]{3})$/.test(part));
  if (language === 'zh') language = kCantoneseRegions.includes(region) ? 'yue' : 'cmn';
  if (kMandarin.includes(language)) return region === 'tw' ? 0 : 1;
  if (kCantonese.includes(language)) return 2;
  return -1;
}

// What a voice calls itself: its name and its URI, which some browsers spell with escapes.
function voiceNames(voice) {
  const uri = String(voice.voiceURI || '');
  try {
    return `${voice.name || ''} ${decodeURIComponent(uri)}`;
  } catch (e) {
    return `${voice.name || ''} ${uri}`;
  }
}

// Whether a voice says it reads Latin letters as English, as espeak-ng's "Chinese (Mandarin,
// latin as English)" does: that one reads many numerals through their pinyin spelt out by
// English rules, 一 as "yi one"; its "latin as Pinyin" twin reads them all as Mandarin.
function readsLatinAsEnglish(voice) {
  return /\blatin as english\b/i.test(voiceNames(voice));
}

// Whether a voice is one of speech-dispatcher's variants of an espeak-ng voice, named with the
// variant after a plus ("Chinese (Mandarin, latin as Pinyin)+Andy"; Chromium adds " espeak-ng"):
// whispering, croaking or robot voices among them, listed in no fixed order.
function isVariant(voice) {
  return /[^\s+]\+[^\s+]/.test(String(voice.name || ''));
}

// How well a voice fits, best lowest: its rank, then one that reads the numerals as Mandarin,
// then the browser's default voice before the others, then a voice of the device before one of
// a server, then a voice before its variants.
function voiceOrder(voice) {
  return [voiceRank(voice.lang), readsLatinAsEnglish(voice) ? 1 : 0, voice.default ? 0 : 1,
    voice.localService ? 0 : 1, isVariant(voice) ? 1 : 0];
}

// Whether order a comes before order b: the first place where they differ decides.
function before(a, b) {
  const i = a.findIndex((value, j) => value !== b[j]);
  return i >= 0 && a[i] < b[i];
}

// The best voice, the first listed of equals; null when none speaks Mandarin or Cantonese.
export function chooseVoice(voices) {
  let best = null;
  let bestOrder = null;
  for (const voice of voices) {
    const order = voiceOrder(voice);
    if (order[0] >= 0 && (bestOrder === null || before(order, bestOrder))) {
      best = voice;
      bestOrder = order;
    }
  }
  return best;
}

export default function speech(host) {
  // What failed already, so that a browser failing at every call says it once.
  const failed = new Set();
  function quietly(what, action) {
    try {
      return action();
    } catch (e) {
      if (!failed.has(what)) {
        failed.add(what);
        console.warn(`Lintuvo: speech ${what} failed, silent: ${e}`);
      }
      return undefined;
    }
  }

  const synth = quietly('lookup', () => globalThis.speechSynthesis) || null;
  // Made at the first text: the browser's code page 950 tables load then.
  let decoder;
  // The text waiting for the voices or for the first gesture, or null.
  let waiting = null;
  // Whether the page has had its first gesture; until then, the last utterance said, until it
  // begins (or ends), or null.
  let touched = false;
  let unbegun = null;

  // The text's bytes, copied: the module reuses its memory once the entry returns.
  function readBytes(address) {
    const heap = host.heap();
    let end = address;
    while (heap[end] !== 0) ++end;
    return heap.slice(address, end);
  }

  function decode(bytes) {
    if (decoder === undefined) {
      decoder = quietly('decoder', () => new TextDecoder('big5', {fatal: true})) || null;
    }
    if (!decoder) return '';
    try {
      return decoder.decode(bytes);
    } catch (e) {
      return ''; // not code page 950: nothing to say
    }
  }

  // The bytes of the last text to say, said once the program's work of the moment is done (a
  // microtask, before the page paints): a program that speaks as its window shows is not held
  // up by the first decoding, which loads the browser's tables. A cancel drops them.
  let unsaid = null;
  let sayScheduled = false;
  function sayUnsaid() {
    sayScheduled = false;
    const bytes = unsaid;
    unsaid = null;
    if (bytes === null) return;
    quietly('text', () => {
      const text = spokenText(decode(bytes));
      if (text !== '') say(text);
    });
  }

  function say(text) {
    const voices = quietly('getVoices', () => Array.from(synth.getVoices())) || [];
    if (voices.length === 0) {
      waiting = text;
      return;
    }
    waiting = null;
    const voice = chooseVoice(voices);
    if (!voice) return;
    quietly('speak', () => {
      const utterance = new SpeechSynthesisUtterance(text);
      utterance.voice = voice;
      utterance.lang = voice.lang;
      if (!touched) {
        unbegun = utterance;
        const begun = () => {
          if (unbegun === utterance) unbegun = null;
        };
        utterance.addEventListener('start', begun);
        utterance.addEventListener('end', begun);
      }
      synth.speak(utterance);
    });
  }

  function sayWaiting() {
    if (waiting !== null) quietly('voiceschanged', () => say(waiting));
  }

  // Each gesture also says a text still waiting for voices: some browsers fill their list
  // without telling.
  function onGesture() {
    if (!touched) {
      touched = true;
      // A browser slow to begin still has the utterance pending: it was not refused.
      if (unbegun && !quietly('state', () => synth.speaking || synth.pending)) waiting = unbegun.text;
      unbegun = null;
    }
    sayWaiting();
  }

  const gestures = ['pointerdown', 'keydown'];
  if (synth) {
    quietly('addEventListener', () => synth.addEventListener('voiceschanged', sayWaiting));
    for (const type of gestures) addEventListener(type, onGesture, true);
  }

  function cancel() {
    unsaid = null;
    waiting = null;
    unbegun = null;
    if (synth) quietly('cancel', () => synth.cancel());
  }

  return {
    imports: {
      lintuvo_speech_speak(address) {
        quietly('text', () => {
          const bytes = readBytes(address);
          cancel();
          if (!synth) return;
          unsaid = bytes;
          if (!sayScheduled) {
            sayScheduled = true;
            queueMicrotask(sayUnsaid);
          }
        });
      },
      lintuvo_speech_cancel: cancel,
    },
    unload() {
      cancel();
      if (synth) {
        quietly('removeEventListener', () => synth.removeEventListener('voiceschanged', sayWaiting));
        for (const type of gestures) removeEventListener(type, onGesture, true);
      }
    },
  };
}
