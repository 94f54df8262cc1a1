// A fake speechSynthesis for the program's page, put in place before the page's scripts run
// (page.addInitScript(fakeSpeech, options)): Chinese voices of Taiwan, listed at once or, with
// `late`, only when the page calls deliverVoices(); every text spoken goes to
// globalThis.lintuvoSpoken. With `throwing`, the named part throws whenever it is used:
// 'getVoices', 'speak', 'cancel', 'addEventListener' (the speech object's), 'lookup' (reading
// window.speechSynthesis at all), 'utterance' (the SpeechSynthesisUtterance constructor), or
// 'voiceschanged' (getVoices, once the voices have changed: inside the page's handler).
export function fakeSpeech({late = false, throwing = null} = {}) {
  const fail = (what) => { throw new Error(`speech fault: ${what}`); };
  const spoken = (globalThis.lintuvoSpoken = []);
  const voices = [{lang: 'zh-TW', name: 'Taiwan', voiceURI: 'Taiwan', localService: true, default: true}];
  let listed = late ? [] : voices;
  let changed = false;
  const synth = new EventTarget();
  const addEventListener = synth.addEventListener.bind(synth);
  synth.addEventListener = (...args) => {
    if (throwing === 'addEventListener') fail('addEventListener');
    return addEventListener(...args);
  };
  synth.getVoices = () => {
    if (throwing === 'getVoices' || (throwing === 'voiceschanged' && changed)) fail('getVoices');
    return listed.slice();
  };
  synth.speak = (utterance) => {
    if (throwing === 'speak') fail('speak');
    spoken.push(utterance.text);
  };
  synth.cancel = () => {
    if (throwing === 'cancel') fail('cancel');
  };
  globalThis.deliverVoices = () => {
    listed = voices;
    changed = true;
    synth.dispatchEvent(new Event('voiceschanged'));
  };
  Object.defineProperty(window, 'speechSynthesis', {
    get: () => (throwing === 'lookup' ? fail('lookup') : synth), configurable: true,
  });
  window.SpeechSynthesisUtterance = class extends EventTarget {
    constructor(text) {
      super();
      if (throwing === 'utterance') fail('utterance');
      this.text = text;
      this.voice = null;
      this.lang = '';
    }
  };
}
