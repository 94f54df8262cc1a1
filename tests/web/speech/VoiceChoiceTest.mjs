// The web voice module's choice of voice, under node: the module's own functions on tables of
// voice lists as browsers give them (Chromium on speech-dispatcher lists Cantonese before
// Mandarin, and espeak-ng's Mandarin that reads Latin as English before the one that reads it
// as Pinyin; Firefox lists their variants too; phones list Hong Kong's Cantonese beside
// Taiwan's and the mainland's Mandarin).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

// The module is an ES module in a .js file, which node would read as CommonJS.
const source = fs.readFileSync(new URL('../../../voice/web/Speech.js', import.meta.url));
const {voiceRank, chooseVoice} =
  await import('data:text/javascript;base64,' + source.toString('base64'));

test('a tag\'s rank: Mandarin of Taiwan, other Mandarin, Cantonese, never another language', () => {
  const rows = [
    [0, ['zh-TW', 'zh_TW', 'ZH-tw', 'cmn-Hant-TW', 'cmn-TW', 'zh-Hant-TW', 'zh-cmn-Hant-TW',
      'cmn_hant_tw', 'zh-guoyu-TW', 'zh-Hans-TW']],
    [1, ['zh-CN', 'zh-SG', 'cmn', 'CMN', 'cmn-Hans-CN', 'zh', 'zh-Hans', 'zh-Hant', 'zh-cmn',
      'zh-guoyu', 'cmn-Latn-pinyin', 'zh-Hans-CN', 'zh-MY', 'cmn-HK', 'zh-cmn-Hant-HK', 'zh-156']],
    [2, ['zh-HK', 'zh_HK', 'yue', 'YUE', 'zh-yue', 'yue-Hant-HK', 'zh-Hant-HK', 'zh-MO',
      'yue-Hans-CN', 'zh-yue-TW', 'yue-TW']],
    [-1, ['en-US', 'en-TW', 'ja-JP', 'ko-KR', 'nan-TW', 'zh-min-nan', 'hak-TW', 'zh-hakka',
      'wuu', 'zh-wuu', 'zho', 'zhx', 'z', '', 'TW', '-zh', null, undefined]],
  ];
  for (const [rank, tags] of rows) {
    for (const tag of tags) {
      assert.equal(voiceRank(tag), rank, `${tag}`);
    }
  }
});

// A voice as speechSynthesis.getVoices() gives it: [lang, name, flags, voiceURI], flags of 'd'
// for the default voice and 'l' for a local one; the URI is the name unless given.
const voice = ([lang, name, flags = 'l', voiceURI = name]) =>
  ({lang, name, voiceURI, default: flags.includes('d'), localService: flags.includes('l')});

// espeak-ng's voices as speech-dispatcher names them: Chromium adds the module's name, Firefox
// lists speech-dispatcher's variants ("+Andy") in no fixed order, as voices of a server, with
// URIs of its own.
const kEnglishLatin = 'Chinese (Mandarin, latin as English)';
const kPinyin = 'Chinese (Mandarin, latin as Pinyin)';
const chromiumVoice = (lang, name, flags = 'l') => [lang, `${name} espeak-ng`, flags];
const firefoxVoice = (lang, name, flags = '') =>
  [lang, name, flags, `urn:moz-tts:speechd:${encodeURI(name)}?${lang}`];

test('the voice chosen from a list', () => {
  const rows = [
    {name: 'Chromium on speech-dispatcher: Cantonese listed first, Mandarin chosen',
      voices: [['en', 'English'], ['yue', 'Cantonese'], ['cmn', 'Mandarin'],
        ['cmn-latn-pinyin', 'Pinyin']], chosen: 'Mandarin'},
    {name: 'Taiwan before the mainland and Hong Kong, wherever it is listed',
      voices: [['zh-HK', 'Hong Kong'], ['zh-CN', 'Mainland'], ['zh-TW', 'Taiwan']], chosen: 'Taiwan'},
    {name: 'the mainland before Hong Kong', voices: [['zh-HK', 'Hong Kong'], ['zh-CN', 'Mainland']],
      chosen: 'Mainland'},
    {name: 'Singapore before Hong Kong', voices: [['zh-HK', 'Hong Kong'], ['zh-SG', 'Singapore']],
      chosen: 'Singapore'},
    {name: 'a bare zh before Cantonese', voices: [['yue-Hant-HK', 'Cantonese'], ['zh', 'Bare']],
      chosen: 'Bare'},
    {name: 'Cantonese only where no Mandarin voice exists',
      voices: [['en-US', 'English'], ['zh-HK', 'Hong Kong'], ['ja-JP', 'Japanese']],
      chosen: 'Hong Kong'},
    {name: 'no other language, even as the default',
      voices: [['en-US', 'English', 'dl'], ['nan-TW', 'Min Nan', 'l'], ['ko-KR', 'Korean']],
      chosen: null},
    {name: 'no voices', voices: [], chosen: null},
    {name: 'within a rank the default voice first',
      voices: [['zh-CN', 'Mainland'], ['cmn-Hans-CN', 'Default', 'd'], ['zh-SG', 'Local']],
      chosen: 'Default'},
    {name: 'the default voice of a lower rank does not win',
      voices: [['zh-HK', 'Hong Kong', 'dl'], ['zh-CN', 'Remote mainland', '']],
      chosen: 'Remote mainland'},
    {name: 'within a rank a local voice before a server\'s',
      voices: [['zh-TW', 'Online', ''], ['zh_TW', 'Local', 'l'], ['zh-TW', 'Local too', 'l']],
      chosen: 'Local'},
    {name: 'the default voice before a local one', voices: [['zh-TW', 'Local', 'l'],
      ['zh-TW', 'Online default', 'd']], chosen: 'Online default'},
    {name: 'of equals the first listed', voices: [['zh-CN', 'First'], ['zh-SG', 'Second']],
      chosen: 'First'},
    {name: 'a voice without a lang', voices: [[undefined, 'Nameless'], ['yue', 'Cantonese']],
      chosen: 'Cantonese'},
    {name: 'Chromium on speech-dispatcher: the Mandarin voice that reads Latin as Pinyin',
      voices: [chromiumVoice('yue', 'Chinese (Cantonese)'), chromiumVoice('cmn', kEnglishLatin),
        chromiumVoice('cmn', `${kEnglishLatin}+Andy`), chromiumVoice('cmn-LATN-PINYIN', kPinyin),
        chromiumVoice('cmn-LATN-PINYIN', `${kPinyin}+Andy`)],
      chosen: `${kPinyin} espeak-ng`},
    {name: 'Firefox on speech-dispatcher: the Pinyin voice itself, not a variant listed before it',
      voices: [firefoxVoice('cmn', `${kEnglishLatin}+Andy`), firefoxVoice('yue', 'Chinese (Cantonese)+travis'),
        firefoxVoice('cmn-LATN-PINYIN', `${kPinyin}+whisper`), firefoxVoice('cmn', kEnglishLatin),
        firefoxVoice('cmn-LATN-PINYIN', kPinyin), firefoxVoice('cmn-LATN-PINYIN', `${kPinyin}+Andy`)],
      chosen: kPinyin},
    {name: 'a Pinyin variant before the English-Latin voice itself',
      voices: [chromiumVoice('cmn', kEnglishLatin), chromiumVoice('cmn-LATN-PINYIN', `${kPinyin}+Andy`)],
      chosen: `${kPinyin}+Andy espeak-ng`},
    {name: 'reading Latin as English told by the URI alone',
      voices: [['cmn', 'Mandarin', 'l', `urn:moz-tts:speechd:${encodeURI(kEnglishLatin)}?cmn`],
        ['cmn', 'Other Mandarin', 'l', 'urn:x-%E0%A4%A']],
      chosen: 'Other Mandarin'},
    {name: 'told in any case',
      voices: [['cmn', 'Mandarin (LATIN AS ENGLISH)'], ['zh-CN', 'Mainland']], chosen: 'Mainland'},
    {name: 'the numerals as Mandarin before the default voice',
      voices: [['zh-CN', kEnglishLatin, 'dl'], ['zh-CN', 'Mainland', '']], chosen: 'Mainland'},
    {name: 'the rank before the reading: Taiwan\'s voice that reads Latin as English',
      voices: [['zh-CN', 'Mainland'], ['zh-TW', `${kEnglishLatin} of Taiwan`]],
      chosen: `${kEnglishLatin} of Taiwan`},
    {name: 'the English-Latin voice where it is the only Mandarin one, before Cantonese',
      voices: [chromiumVoice('yue', 'Chinese (Cantonese)'), chromiumVoice('cmn', `${kEnglishLatin}+Andy`),
        chromiumVoice('cmn', kEnglishLatin)],
      chosen: `${kEnglishLatin} espeak-ng`},
    {name: 'only variants: the first listed',
      voices: [firefoxVoice('cmn-LATN-PINYIN', `${kPinyin}+Andy`),
        firefoxVoice('cmn-LATN-PINYIN', `${kPinyin}+female3`)],
      chosen: `${kPinyin}+Andy`},
    {name: 'a plus inside a name that is no variant\'s',
      voices: [['zh-TW', 'Taiwan+Andy'], ['zh-TW', 'Taiwan C++'], ['zh-TW', 'Taiwan + Andy']],
      chosen: 'Taiwan C++'},
  ];
  for (const row of rows) {
    const chosen = chooseVoice(row.voices.map(voice));
    assert.equal(chosen && chosen.name, row.chosen, row.name);
  }
});
