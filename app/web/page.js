// The page around the program: the module's settings, the library files of its drive C, what a
// child does before the program runs, the program's start, and a clear message in place of a
// blank page when the program cannot start. The window's place in the room is place.js's.
'use strict';

// The files the library loader puts on drive C before the program starts (path on the drive:
// URL; index.html preloads them): the stand-in voice module. A page that set its
// own list first keeps it.
if (globalThis.lintuvoLibraryFiles === undefined) {
  globalThis.lintuvoLibraryFiles = {'/c/going32/govcapi.dll': 'drive_c/going32/govcapi.dll'};
}

var lintuvoStarted = false;

// What the page says when the program cannot start, in the page's language; what went wrong in
// detail (a file, its address, the engine's own words) goes to the console.
var kLintuvoCannotStart = {
  // Its files did not arrive whole: 程式的檔案沒有完整下載。請檢查網路連線，然後重新載入這個網頁。
  network: '\u7a0b\u5f0f\u7684\u6a94\u6848\u6c92\u6709\u5b8c\u6574\u4e0b\u8f09\u3002' +
    '\u8acb\u6aa2\u67e5\u7db2\u8def\u9023\u7dda\uff0c\u7136\u5f8c\u91cd\u65b0\u8f09\u5165' +
    '\u9019\u500b\u7db2\u9801\u3002',
  // The browser cannot run it: 這個瀏覽器無法執行程式。請重新載入這個網頁；如果還是不行，
  // 請改用最新版的瀏覽器。
  browser: '\u9019\u500b\u700f\u89bd\u5668\u7121\u6cd5\u57f7\u884c\u7a0b\u5f0f\u3002' +
    '\u8acb\u91cd\u65b0\u8f09\u5165\u9019\u500b\u7db2\u9801\uff1b\u5982\u679c\u9084\u662f' +
    '\u4e0d\u884c\uff0c\u8acb\u6539\u7528\u6700\u65b0\u7248\u7684\u700f\u89bd\u5668\u3002',
};

// The program could not start (`reason`: network or browser): the page says so instead of
// staying empty, once; `detail` goes to the console.
function lintuvoStartFailed(reason, detail) {
  if (detail) console.error('Lintuvo cannot start: ' + detail);
  if (document.querySelector('.lintuvo-start-failed')) return;
  var message = document.createElement('p');
  message.className = 'lintuvo-start-failed';
  message.setAttribute('role', 'alert');
  message.textContent = 'Lintuvo \u7121\u6cd5\u555f\u52d5\uff1a' + // 無法啟動：
    (kLintuvoCannotStart[reason] || kLintuvoCannotStart.browser);
  document.body.appendChild(message);
}

// What a child does to the window of the page's first paint before the program runs (the page
// shows it as the build wrote it): a tap on a panel, a box's text and its Enter, kept in order
// and done again once the program has taken the window over, so the first tap counts.
var lintuvoEarlyInput = (function() {
  var holder = document.getElementById('lintuvo');
  // The elements the page came with, told from those the program makes.
  var painted = holder ? holder.querySelectorAll('[data-lintuvo-name]') : [];
  for (var i = 0; i < painted.length; ++i) painted[i].lintuvoFirstPaint = true;
  var kept = [];
  var ready = false;
  var inForm = function(el, kind) {
    return el && el.classList && el.classList.contains(kind) && holder && holder.contains(el);
  };
  var listeners = {
    click: function(e) {
      var panel = e.target && e.target.closest ? e.target.closest('.lintuvo-panel') : null;
      if (inForm(panel, 'lintuvo-panel')) kept.push({what: 'click', el: panel});
    },
    input: function(e) {
      var el = e.target;
      if (!inForm(el, 'lintuvo-edit')) return;
      var last = kept[kept.length - 1];
      if (last && last.what === 'input' && last.el === el) last.value = el.value;
      else kept.push({what: 'input', el: el, value: el.value});
    },
    keydown: function(e) {
      var el = e.target;
      if (e.key !== 'Enter' || e.isComposing || !inForm(el, 'lintuvo-edit')) return;
      e.preventDefault();
      kept.push({what: 'input', el: el, value: el.value});
      kept.push({what: 'enter', el: el});
    },
  };
  if (holder) {
    Object.keys(listeners).forEach(function(type) {
      holder.addEventListener(type, listeners[type], true);
    });
  }
  // The box a child is typing in as the program takes the window over, and where in it: the
  // program moves its elements into their order, which takes the focus away.
  var focus = null;
  return {
    // Just before the program takes the window over.
    keepFocus: function() {
      var el = document.activeElement;
      if (!inForm(el, 'lintuvo-edit')) return;
      focus = {el: el, start: el.selectionStart, end: el.selectionEnd};
    },
    // Once the program has the window: each kept deed, as the user did it, to its element.
    replay: function() {
      if (ready) return;
      ready = true;
      Object.keys(listeners).forEach(function(type) {
        if (holder) holder.removeEventListener(type, listeners[type], true);
      });
      kept.forEach(function(deed) {
        var el = deed.el;
        if (!el.isConnected) return;
        if (deed.what === 'click') {
          el.click();
        } else if (deed.what === 'input') {
          el.value = deed.value;
          el.dispatchEvent(new Event('input', {bubbles: true}));
        } else {
          el.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true,
            cancelable: true}));
        }
      });
      kept = [];
      if (focus && focus.el.isConnected && document.activeElement !== focus.el) {
        focus.el.focus({preventScroll: true});
        if (focus.end !== null && focus.end <= focus.el.value.length) {
          focus.el.setSelectionRange(focus.start, focus.end);
        }
      }
      focus = null;
    },
  };
})();

var Module = {
  print: function(text) { console.log(text); },
  printErr: function(text) { console.error(text); },
  onAbort: function(what) { lintuvoStartFailed('browser', 'the program stopped: ' + what); },
  // main has built the window (over the page's first paint) and handed the page back.
  postRun: [function() {
    lintuvoStarted = true;
    // Says so to whoever waits for the program (the tests), not to the stylesheet.
    var form = document.querySelector('#lintuvo .lintuvo-form');
    if (form) form.classList.add('lintuvo-running');
    // An element of the first paint that no component took (a page of another build): gone, so
    // the window is the program's alone.
    var painted = document.querySelectorAll('#lintuvo [data-lintuvo-name]');
    for (var i = 0; i < painted.length; ++i) {
      if (!painted[i].lintuvoAdopted && painted[i].lintuvoFirstPaint) painted[i].remove();
    }
    if (globalThis.lintuvoFit) globalThis.lintuvoFit();
    lintuvoEarlyInput.replay();
  }],
};

// SHA-256 of `bytes` (a Uint8Array) as Subresource Integrity gives it: "sha256-" and base64. The
// page's own, for where the browser's crypto.subtle is missing: a page that is no secure context
// (plain HTTP to a host name).
function lintuvoSha256(bytes) {
  var k = [
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2];
  var h = [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19];
  // The message, a 1 bit, zeros, and its length in bits (64 bits, big-endian), in 64-byte blocks.
  var length = bytes.length;
  var padded = new Uint8Array((length + 72) & ~63);
  padded.set(bytes);
  padded[length] = 0x80;
  var view = new DataView(padded.buffer);
  view.setUint32(padded.length - 8, Math.floor(length / 0x20000000));
  view.setUint32(padded.length - 4, (length << 3) >>> 0);
  var w = new Int32Array(64);
  var ror = function(x, n) { return (x >>> n) | (x << (32 - n)); };
  for (var block = 0; block < padded.length; block += 64) {
    for (var i = 0; i < 16; ++i) w[i] = view.getInt32(block + 4 * i);
    for (i = 16; i < 64; ++i) {
      var s0 = ror(w[i - 15], 7) ^ ror(w[i - 15], 18) ^ (w[i - 15] >>> 3);
      var s1 = ror(w[i - 2], 17) ^ ror(w[i - 2], 19) ^ (w[i - 2] >>> 10);
      w[i] = (w[i - 16] + s0 + w[i - 7] + s1) | 0;
    }
    var a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (i = 0; i < 64; ++i) {
      var t1 = (hh + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i]) | 0;
      var t2 = ((ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) | 0;
      hh = g; g = f; f = e; e = (d + t1) | 0; d = c; c = b; b = a; a = (t1 + t2) | 0;
    }
    h[0] = (h[0] + a) | 0; h[1] = (h[1] + b) | 0; h[2] = (h[2] + c) | 0; h[3] = (h[3] + d) | 0;
    h[4] = (h[4] + e) | 0; h[5] = (h[5] + f) | 0; h[6] = (h[6] + g) | 0; h[7] = (h[7] + hh) | 0;
  }
  var digest = '';
  for (i = 0; i < 8; ++i) {
    for (var shift = 24; shift >= 0; shift -= 8) digest += String.fromCharCode((h[i] >>> shift) & 255);
  }
  return 'sha256-' + btoa(digest);
}

// The same, resolved: the browser's own where it has one (off the main thread, which the page's
// takes several milliseconds of as the program starts), else the page's.
function lintuvoDigest(bytes) {
  var subtle = globalThis.crypto && globalThis.crypto.subtle;
  if (!subtle || typeof subtle.digest !== 'function') return Promise.resolve(lintuvoSha256(bytes));
  return subtle.digest('SHA-256', bytes).then(function(digest) {
    var d = new Uint8Array(digest);
    var text = '';
    for (var i = 0; i < d.length; ++i) text += String.fromCharCode(d[i]);
    return 'sha256-' + btoa(text);
  }, function() {
    return lintuvoSha256(bytes);
  });
}

// The start: the stylesheet, the program's script and its WebAssembly, each checked whole (the
// browser checks the first two against their integrity, the page the third as it arrives) and
// none waited for without end. The start waits while its files move; once none of those still to
// come has moved for kStall, it gives up. Only the WebAssembly's bytes can be seen as they come
// (it is most of the start); a file loaded by an element moves when anything of the start does.
// So a slow network that keeps sending starts, however long it takes, and a stalled file is said
// within kStall. The voice module has its own bound (the library loader's), within this one.
(function() {
  var kStall = 10000;
  var now = function() { return performance.now(); };
  var moved = now();
  var awaited = {};  // file -> what of it is awaited, for the console
  var aborts = [];
  var failed = false;
  var url = function(file) { return new URL(file, document.baseURI).href; };
  var watch = setInterval(function() {
    if (now() - moved < kStall) return;
    var what = Object.keys(awaited).map(function(file) {
      return url(file) + ' (' + awaited[file] + ')';
    });
    fail('network', 'nothing arrived for ' + kStall / 1000 + ' s, still waiting for ' +
      what.join(', '));
  }, 250);
  var move = function() { moved = now(); };
  var wait = function(file, what) {
    awaited[file] = what;
    move();
  };
  var arrived = function(file) {
    delete awaited[file];
    move();
    if (Object.keys(awaited).length === 0) clearInterval(watch);
  };
  function fail(reason, detail) {
    if (failed) return;
    failed = true;
    clearInterval(watch);
    aborts.forEach(function(abort) { abort(); });
    document.getElementById('lintuvo').hidden = true;
    lintuvoStartFailed(reason, detail);
  }

  // What shows when this script never runs: not needed now.
  var notStarted = document.querySelector('.lintuvo-not-started');
  if (notStarted) notStarted.remove();

  if (typeof WebAssembly !== 'object' || typeof fetch !== 'function' ||
      typeof Promise !== 'function') {
    fail('browser', 'this browser has no WebAssembly, fetch or Promise');
    return;
  }

  // Anything of the start that the browser reports done is a move.
  if (typeof PerformanceObserver === 'function') {
    try {
      new PerformanceObserver(move).observe({type: 'resource'});
    } catch (e) {
      // an engine that cannot observe resources: only the start's own files move it
    }
  }

  // The stylesheet places the window; its last rule says it arrived whole, and the program
  // starts only then. One still coming holds the page's rendering back, so one that never comes
  // is dropped, for the message to show. One that came before this script ran but not whole
  // was refused, its error event gone by: an engine then holds an empty sheet for it, or none,
  // as for one that came but is still being checked; that one is asked for again (from the
  // cache, as a rule), and the answer is heard.
  var sheet = document.querySelector('link[rel=stylesheet][href="lintuvo.css"]');
  var sheetWhole = function() {
    return getComputedStyle(document.documentElement).getPropertyValue('--lintuvo-stylesheet')
      .trim() === 'whole';
  };
  var styled;
  var stylesheet = new Promise(function(resolve) { styled = resolve; });
  if (sheetWhole()) {
    styled();
  } else {
    var refused = function() {
      fail('network', url('lintuvo.css') + ' not loaded: missing, or not the file this build made');
    };
    var came = function() {
      return performance.getEntriesByName(url('lintuvo.css')).length > 0;
    };
    var settle = function() {
      if (failed || !awaited['lintuvo.css']) return;
      if (sheetWhole()) {
        arrived('lintuvo.css');
        styled();
      } else if (sheet.sheet && came()) {
        refused();
      }
    };
    wait('lintuvo.css', 'the stylesheet');
    aborts.push(function() { if (sheet && !sheetWhole()) sheet.remove(); });
    if (!sheet) {
      refused();
      return;
    }
    sheet.addEventListener('load', function() {
      settle();
      if (!sheetWhole()) refused();
    });
    sheet.addEventListener('error', refused);
    settle();
    if (!failed && came() && !sheet.sheet) {
      var again = sheet.cloneNode();
      again.addEventListener('load', function() {
        if (!sheetWhole()) return refused();
        sheet.remove();
        sheet = again;
        settle();
      });
      again.addEventListener('error', refused);
      sheet.parentNode.insertBefore(again, sheet.nextSibling);
    }
    var settling = setInterval(function() {
      settle();
      if (failed || !awaited['lintuvo.css']) clearInterval(settling);
    }, 250);
  }

  // The script that places the window (place.js), which runs as it comes, and which the page's
  // load event waits for. It has run, or is to come, or was refused: its error event seen here,
  // or gone by before this script ran, when the page had its load event without it.
  var placer = url('place.js');
  var placeRan = function() { return typeof globalThis.lintuvoFit === 'function'; };
  var placedOne;
  var placed = new Promise(function(resolve) { placedOne = resolve; });
  var placeRefused = function() {
    fail('network', placer + ' not loaded: missing, or not the file this build made');
  };
  var pageLoaded = function() { return document.readyState === 'complete'; };
  var settlePlace = function() {
    if (failed || !awaited['place.js']) return;
    if (placeRan()) {
      arrived('place.js');
      placedOne();
    } else if (pageLoaded()) {
      placeRefused();
    }
  };
  if (placeRan()) {
    placedOne();
  } else {
    wait('place.js', 'the window\'s placing script');
    globalThis.lintuvoPlaced = settlePlace;
    document.addEventListener('error', function(e) {
      if (e.target && e.target.src === placer) placeRefused();
    }, true);
    addEventListener('load', settlePlace);
    settlePlace();
  }

  // The WebAssembly, asked for at once (its preload's request), read as it comes, and checked
  // against the build's SHA-256 before it is compiled.
  var wasmLink = document.querySelector('link[rel=preload][href="lintuvo.wasm"]');
  var wasmIntegrity = wasmLink && wasmLink.getAttribute('data-integrity');
  var wasm = (function() {
    var file = 'lintuvo.wasm';
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    if (controller) aborts.push(function() { controller.abort(); });
    wait(file, 'no answer');
    return fetch(file, controller ? {signal: controller.signal} : {}).then(function(response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      wait(file, 'the rest of its body');
      if (!response.body || typeof response.body.getReader !== 'function') {
        return response.arrayBuffer().then(function(body) { return new Uint8Array(body); });
      }
      var reader = response.body.getReader();
      var chunks = [];
      var size = 0;
      var read = function() {
        return reader.read().then(function(result) {
          if (result.done) return;
          chunks.push(result.value);
          size += result.value.length;
          move();
          return read();
        });
      };
      return read().then(function() {
        var bytes = new Uint8Array(size);
        var offset = 0;
        chunks.forEach(function(chunk) {
          bytes.set(chunk, offset);
          offset += chunk.length;
        });
        return bytes;
      });
    }).then(function(bytes) {
      return lintuvoDigest(bytes).then(function(integrity) {
        if (integrity !== wasmIntegrity) {
          throw new Error(bytes.length + ' bytes, not the file this build made (' + integrity +
            ', the page names ' + wasmIntegrity + ')');
        }
        arrived(file);
        return bytes;
      });
    }).catch(function(e) {
      fail('network', url(file) + ' not loaded: ' + (e && e.message || e));
      return null;
    });
  })();
  // The page's own window drawn first, before the program's start holds the main thread: two
  // frames on (the one that draws it, and the one that shows it drawn), or at most kFrames ms
  // where no frames come (a page opened behind others).
  var kFrames = 100;
  var drawn = placed.then(function() {
    return new Promise(function(resolve) {
      setTimeout(resolve, kFrames);
      if (typeof requestAnimationFrame !== 'function') return resolve();
      requestAnimationFrame(function() {
        requestAnimationFrame(function() { setTimeout(resolve, 0); });
      });
    });
  });
  // The program compiles it once it is whole; a failure then is the browser's.
  Module.instantiateWasm = function(imports, receive) {
    Promise.all([wasm, stylesheet, placed, drawn]).then(function(ready) {
      var bytes = ready[0];
      if (!bytes || failed) return;
      return WebAssembly.instantiate(bytes, imports).then(function(result) {
        if (failed) return;
        lintuvoEarlyInput.keepFocus();
        receive(result.instance, result.module);
      }, function(e) {
        fail('browser', url('lintuvo.wasm') + ' not started: ' + e);
      });
    });
    return {};
  };

  // The program's script, as its preload asked for it, with its integrity: the browser refuses
  // it unless it is the file this build made (missing, empty or cut short anywhere).
  var scriptLink = document.querySelector('link[rel=preload][href="lintuvo.js"]');
  var script = document.createElement('script');
  script.src = 'lintuvo.js';
  if (scriptLink && scriptLink.integrity) script.integrity = scriptLink.integrity;
  wait('lintuvo.js', 'the program\'s script');
  script.addEventListener('load', function() { arrived('lintuvo.js'); });
  script.addEventListener('error', function() {
    fail('network', script.src + ' not loaded: missing, or not the file this build made');
  });
  aborts.push(function() { script.remove(); });
  // A script that came whole but cannot run.
  addEventListener('error', function(e) {
    if (!lintuvoStarted && e.filename === script.src) {
      fail('browser', script.src + ': ' + e.message);
    }
  });
  document.body.appendChild(script);
})();
