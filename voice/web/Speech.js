// The voice module's speech on the browser's speechSynthesis: the JavaScript beside the module
// file, which its imports name (platform/library/web/Library.js). Texts come as code page 950
// bytes; a number's reading has its digits written as Chinese numerals, as the Windows module
// does, and is said by a Chinese voice: Taiwan first, then Hong Kong, then any other; never another language's voice.
//
// Speaking cancels what is being said, then speaks; both return at once. A text that cannot be
// said yet waits, the last one only: until the browser lists its voices (some list them late,
// with "voiceschanged"), or until the page's first user gesture where the browser speaks only
// after one. Stopping drops what waits. Whatever the browser's speech throws, the module stays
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

// 0 for Chinese of Taiwan, 1 of Hong Kong, 2 any other Chinese, -1 another language. Tags come
// as "zh-TW", "zh_TW", "cmn-Hant-TW", "yue-HK" and so on.
export function voiceRank(lang) {
  const parts = String(lang || '').replace(/_/g, '-').toLowerCase().split('-');
  if (!['zh', 'cmn', 'yue'].includes(parts[0])) return -1;
  const rest = parts.slice(1);
  if (rest.includes('tw')) return 0;
  if (rest.includes('hk')) return 1;
  return 2;
}

// The first voice of the best rank; null when no voice speaks Chinese.
export function chooseVoice(voices) {
  let best = null;
  let bestRank = 3;
  for (const voice of voices) {
    const rank = voiceRank(voice.lang);
    if (rank >= 0 && rank < bestRank) {
      best = voice;
      bestRank = rank;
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
  const decoder = quietly('decoder', () => new TextDecoder('big5', {fatal: true})) || null;
  // The text waiting for the voices or for a gesture, or null.
  let waiting = null;

  function readText(address) {
    const heap = host.heap();
    let end = address;
    while (heap[end] !== 0) ++end;
    try {
      return decoder.decode(heap.slice(address, end));
    } catch (e) {
      return ''; // not code page 950: nothing to say
    }
  }

  function activated() {
    const activation = globalThis.navigator && navigator.userActivation;
    return !activation || activation.hasBeenActive;
  }

  function say(text) {
    const voices = quietly('getVoices', () => Array.from(synth.getVoices())) || [];
    if (voices.length === 0 || !activated()) {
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
      utterance.addEventListener('error', (event) => {
        // A browser that tells of no activation only when it refuses: the first gesture says it.
        if (event.error === 'not-allowed' && waiting === null) waiting = text;
      });
      synth.speak(utterance);
    });
  }

  function sayWaiting() {
    if (waiting !== null) quietly('voiceschanged', () => say(waiting));
  }

  const gestures = ['pointerdown', 'keydown'];
  if (synth) {
    quietly('addEventListener', () => synth.addEventListener('voiceschanged', sayWaiting));
    for (const type of gestures) addEventListener(type, sayWaiting, true);
  }

  function cancel() {
    waiting = null;
    if (synth) quietly('cancel', () => synth.cancel());
  }

  return {
    imports: {
      lintuvo_speech_speak(address) {
        quietly('text', () => {
          const text = spokenText(readText(address));
          cancel();
          if (synth && decoder && text !== '') say(text);
        });
      },
      lintuvo_speech_cancel: cancel,
    },
    unload() {
      cancel();
      if (synth) {
        quietly('removeEventListener', () => synth.removeEventListener('voiceschanged', sayWaiting));
        for (const type of gestures) removeEventListener(type, sayWaiting, true);
      }
    },
  };
}
