// The DOM side of the web backend (linked with --js-library). Each element is known to C++ by a
// number; events go back to the C++ functions lintuvo_event_* with that number.
mergeInto(LibraryManager.library, {
  $LintuvoDom__deps: ['malloc', 'free'],
  $LintuvoDom: {
    elements: {},
    next: 1,
    dialog: null,
    errors: [],
    kinds: ['form', 'label', 'panel', 'static-text', 'edit'],
    // The controls' rules are the page's own (lintuvo.css): no style is written into the page,
    // which a strict Content-Security-Policy (style-src 'self') would refuse.

    // Runs f with a UTF-8 copy of s in the module's memory.
    withString: function(s, f) {
      var size = lengthBytesUTF8(s) + 1;
      var p = _malloc(size);
      stringToUTF8(s, p, size);
      try {
        return f(p);
      } finally {
        _free(p);
      }
    },

    holder: function() {
      return document.getElementById('lintuvo') || document.body;
    },

    // The element of the page's first paint (written by the build from the same description)
    // for a component: a child of `into` of its tag, kind and name, not taken yet.
    painted: function(into, tag, kindClass, name) {
      for (var c = into.firstElementChild; c; c = c.nextElementSibling) {
        if (!c.lintuvoAdopted && c.tagName === tag.toUpperCase() &&
            c.classList.contains(kindClass) && c.getAttribute('data-lintuvo-name') === name) {
          return c;
        }
      }
      return null;
    },

    // Classic bevel colours: light above and left, shadow below and right when raised.
    bevelColors: function(cut) {
      if (cut === 2) return ['#ffffff', '#808080'];
      if (cut === 1) return ['#808080', '#ffffff'];
      return null;
    },

    // A line as high as the font's ascent and descent, without the line gap that CSS shares out
    // above and below: text then starts at the top of its box, as the desktop draws a caption.
    // The faces' ascent and descent per em come with the page (Module.lintuvoFaceMetrics, read
    // from the faces when the site is built), keyed by the family of the site's own face in the
    // element's list; each is rounded at the size, as browsers round a font's. Nothing is
    // measured, so the page is laid out once, when it paints.
    lineHeight: function(families, pixels) {
      var metrics = Module['lintuvoFaceMetrics'] || {};
      for (var family in metrics) {
        if (families.indexOf('"' + family + '"') >= 0) {
          var m = metrics[family];
          return Math.round(m['ascent'] * pixels) + Math.round(m['descent'] * pixels);
        }
      }
      return null; // left to 'normal'
    },

    keyPress: function(id, code) {
      return Module['_lintuvo_event_key_press'](id, code);
    },

    // The part of `typed` that fits beside what the selection leaves.
    fit: function(el, id, typed) {
      var kept = el.value.slice(0, el.selectionStart) + el.value.slice(el.selectionEnd);
      return LintuvoDom.withString(kept, function(k) {
        return LintuvoDom.withString(typed, function(t) {
          return UTF8ToString(Module['_lintuvo_event_fit'](id, k, t));
        });
      });
    },

    insert: function(el, id, typed) {
      var fitting = LintuvoDom.fit(el, id, typed);
      if (!fitting) return;
      el.setRangeText(fitting, el.selectionStart, el.selectionEnd, 'end');
      LintuvoDom.changed(el, id);
    },

    // After any change: the program takes the text, or the box goes back to the last it took.
    changed: function(el, id) {
      if (el.value === el.lintuvoLastGood) return;
      var taken = LintuvoDom.withString(el.value, function(p) {
        return Module['_lintuvo_event_changed'](id, p);
      });
      if (taken) {
        el.lintuvoLastGood = el.value;
        return;
      }
      el.value = el.lintuvoLastGood;
      el.setSelectionRange(el.value.length, el.value.length);
    },

    // Whether the last press of the page was a touch (or a pen): an on-screen keyboard, then.
    watchPointers: function() {
      if (LintuvoDom.watchingPointers) return;
      LintuvoDom.watchingPointers = true;
      document.addEventListener('pointerdown', function(e) {
        LintuvoDom.touched = e.pointerType === 'touch' || e.pointerType === 'pen';
      }, true);
    },

    listenEdit: function(el, id) {
      el.lintuvoLastGood = '';
      LintuvoDom.watchPointers();
      el.addEventListener('keydown', function(e) {
        if (e.key !== 'Enter' || e.isComposing) return;
        e.preventDefault();
        LintuvoDom.keyPress(id, 13);
        el.lintuvoApplied = el.value;
      });
      // An on-screen keyboard's Done closes it and the box loses the focus, with no Enter (a
      // phone's number pad has none): a box focused by touch and edited is then applied as
      // Enter applies it. With a keyboard only Enter applies, as on the desktop.
      el.addEventListener('focus', function() {
        el.lintuvoApplied = el.value;
        el.lintuvoByTouch = LintuvoDom.touched === true;
      });
      el.addEventListener('blur', function() {
        if (!el.lintuvoByTouch || el.value === el.lintuvoApplied) return;
        LintuvoDom.keyPress(id, 13);
        el.lintuvoApplied = el.value;
      });
      el.addEventListener('beforeinput', function(e) {
        var type = e.inputType;
        var typed;
        if (e.isComposing || type === 'insertCompositionText') return; // checked when it ends
        if (type === 'insertText' || type === 'insertReplacementText') {
          typed = e.data != null ? e.data : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');
        } else if (type === 'insertFromPaste' || type === 'insertFromDrop' || type === 'insertFromYank') {
          // A one-line box takes the first line of what is pasted.
          typed = (e.dataTransfer ? e.dataTransfer.getData('text/plain') : (e.data || '')).split(/[\r\n]/)[0];
        } else {
          return; // deletions and undo: checked once done
        }
        e.preventDefault();
        if (type === 'insertText' && typed.length === 1 && typed.charCodeAt(0) < 0x80) {
          // One byte in code page 950: the form sees it first and may change or swallow it.
          var key = LintuvoDom.keyPress(id, typed.charCodeAt(0));
          if (key < 0x20 || key >= 0x80) return;
          typed = String.fromCharCode(key);
        }
        LintuvoDom.insert(el, id, typed);
      });
      el.addEventListener('input', function(e) {
        if (!e.isComposing) LintuvoDom.changed(el, id);
      });
      el.addEventListener('compositionend', function() {
        LintuvoDom.changed(el, id);
      });
    },

    showNextError: function() {
      var d = LintuvoDom.dialog;
      if (!d || d.open || LintuvoDom.errors.length === 0) return;
      var error = LintuvoDom.errors[0];
      d.querySelector('.lintuvo-error-title').textContent = error.title;
      d.querySelector('.lintuvo-error-message').textContent = error.message;
      d.showModal();
      d.querySelector('button').focus();
    },

    errorDialog: function() {
      if (LintuvoDom.dialog) return LintuvoDom.dialog;
      var d = document.createElement('dialog');
      d.className = 'lintuvo-error';
      d.setAttribute('role', 'alertdialog');
      d.setAttribute('aria-labelledby', 'lintuvo-error-title');
      d.setAttribute('aria-describedby', 'lintuvo-error-message');
      var title = document.createElement('h2');
      title.className = 'lintuvo-error-title';
      title.id = 'lintuvo-error-title';
      var message = document.createElement('p');
      message.className = 'lintuvo-error-message';
      message.id = 'lintuvo-error-message';
      var form = document.createElement('form');
      form.method = 'dialog';
      var ok = document.createElement('button');
      ok.textContent = '\u78ba\u5b9a'; // 確定, the OK of a Traditional Chinese system
      form.appendChild(ok);
      d.appendChild(title);
      d.appendChild(message);
      d.appendChild(form);
      d.addEventListener('close', function() {
        LintuvoDom.errors.shift();
        LintuvoDom.showNextError();
      });
      document.body.appendChild(d);
      LintuvoDom.dialog = d;
      return d;
    },
  },

  lintuvo_dom_create__deps: ['$LintuvoDom'],
  lintuvo_dom_create__sig: 'iiii',
  lintuvo_dom_create: function(kind, parent, nameUtf8) {
    var tag = ['div', 'div', 'button', 'span', 'input'][kind];
    var kindClass = 'lintuvo-' + LintuvoDom.kinds[kind];
    var name = UTF8ToString(nameUtf8);
    var into = parent ? LintuvoDom.elements[parent] : LintuvoDom.holder();
    var id = LintuvoDom.next++;
    var el = LintuvoDom.painted(into, tag, kindClass, name);
    if (el) {
      // The page's first paint: taken over as it shows, so the window never goes blank.
      el.lintuvoAdopted = true;
    } else {
      el = document.createElement(tag);
      el.className = kindClass;
      el.setAttribute('data-lintuvo-name', name);
      el.hidden = true;
    }
    el.id = 'lintuvo-' + id;
    if (kind === 2) el.type = 'button';
    if (kind === 4) {
      el.type = 'text';
      el.autocomplete = 'off';
      el.spellcheck = false;
      el.setAttribute('autocapitalize', 'off');
      el.setAttribute('autocorrect', 'off');
      el.inputMode = 'numeric';
      el.setAttribute('enterkeyhint', 'done');
      LintuvoDom.listenEdit(el, id);
    }
    if (kind === 1 || kind === 2 || kind === 3) {
      el.addEventListener('click', function() {
        Module['_lintuvo_event_click'](id);
      });
    }
    var into = parent ? LintuvoDom.elements[parent] : LintuvoDom.holder();
    into.appendChild(el);
    LintuvoDom.elements[id] = el;
    return id;
  },

  lintuvo_dom_remove__deps: ['$LintuvoDom'],
  lintuvo_dom_remove__sig: 'vi',
  lintuvo_dom_remove: function(id) {
    var el = LintuvoDom.elements[id];
    delete LintuvoDom.elements[id];
    if (el) el.remove();
  },

  lintuvo_dom_bounds__deps: ['$LintuvoDom'],
  lintuvo_dom_bounds__sig: 'viiiii',
  lintuvo_dom_bounds: function(id, left, top, width, height) {
    var s = LintuvoDom.elements[id].style;
    s.left = left + 'px';
    s.top = top + 'px';
    s.width = width + 'px';
    s.height = height + 'px';
  },

  lintuvo_dom_text__deps: ['$LintuvoDom'],
  lintuvo_dom_text__sig: 'vii',
  lintuvo_dom_text: function(id, utf8) {
    var el = LintuvoDom.elements[id];
    var text = UTF8ToString(utf8);
    if (el.tagName === 'INPUT') {
      el.value = text;
      el.lintuvoLastGood = text;
      el.setSelectionRange(0, 0);
    } else {
      el.textContent = text;
    }
  },

  lintuvo_dom_color__deps: ['$LintuvoDom'],
  lintuvo_dom_color__sig: 'vii',
  lintuvo_dom_color: function(id, rgb) {
    var el = LintuvoDom.elements[id];
    var css = '#' + (rgb | 0x1000000).toString(16).slice(1);
    el.style.backgroundColor = css;
    // The page around the window takes the window's colour.
    if (el.classList.contains('lintuvo-form')) document.documentElement.style.backgroundColor = css;
  },

  lintuvo_dom_font__deps: ['$LintuvoDom'],
  lintuvo_dom_font__sig: 'viiiiiiii',
  lintuvo_dom_font: function(id, families, pixels, bold, italic, underline, strikeOut, rgb) {
    var s = LintuvoDom.elements[id].style;
    var familyList = UTF8ToString(families);
    s.fontFamily = familyList;
    s.fontSize = pixels + 'px';
    s.fontWeight = bold ? 'bold' : 'normal';
    s.fontStyle = italic ? 'italic' : 'normal';
    var lines = [];
    if (underline) lines.push('underline');
    if (strikeOut) lines.push('line-through');
    s.textDecoration = lines.length ? lines.join(' ') : 'none';
    s.color = '#' + (rgb | 0x1000000).toString(16).slice(1);
    var height = LintuvoDom.lineHeight(familyList, pixels);
    s.lineHeight = height === null ? 'normal' : height + 'px';
  },

  lintuvo_dom_visible__deps: ['$LintuvoDom'],
  lintuvo_dom_visible__sig: 'vii',
  lintuvo_dom_visible: function(id, visible) {
    LintuvoDom.elements[id].hidden = !visible;
  },

  lintuvo_dom_align__deps: ['$LintuvoDom'],
  lintuvo_dom_align__sig: 'vii',
  lintuvo_dom_align: function(id, alignment) {
    var el = LintuvoDom.elements[id];
    el.style.textAlign = ['left', 'right', 'center'][alignment];
    el.style.justifyContent = ['flex-start', 'flex-end', 'center'][alignment];
  },

  lintuvo_dom_bevel__deps: ['$LintuvoDom'],
  lintuvo_dom_bevel__sig: 'viiii',
  lintuvo_dom_bevel: function(id, outer, inner, width) {
    var el = LintuvoDom.elements[id];
    // Outer bevel as the border, inner one as an inset shadow; each `width` pixels wide.
    var o = LintuvoDom.bevelColors(outer);
    var i = LintuvoDom.bevelColors(inner);
    var shadows = [];
    if (o) {
      shadows.push('inset ' + width + 'px ' + width + 'px 0 0 ' + o[0]);
      shadows.push('inset -' + width + 'px -' + width + 'px 0 0 ' + o[1]);
    }
    if (i) {
      var w = (o ? 2 : 1) * width;
      shadows.push('inset ' + w + 'px ' + w + 'px 0 0 ' + i[0]);
      shadows.push('inset -' + w + 'px -' + w + 'px 0 0 ' + i[1]);
    }
    el.style.boxShadow = shadows.length ? shadows.join(', ') : 'none';
  },

  lintuvo_dom_tab_order__deps: ['$LintuvoDom'],
  lintuvo_dom_tab_order__sig: 'vii',
  lintuvo_dom_tab_order: function(id, order) {
    // Keyboard order is the document's: the element moves among its siblings to its place.
    var el = LintuvoDom.elements[id];
    el.lintuvoTabOrder = order;
    var parent = el.parentNode;
    var before = null;
    for (var c = parent.firstChild; c; c = c.nextSibling) {
      if (c !== el && c.lintuvoTabOrder !== undefined && c.lintuvoTabOrder > order) {
        before = c;
        break;
      }
    }
    if (before !== el.nextSibling) parent.insertBefore(el, before);
  },

  lintuvo_dom_max_length__deps: ['$LintuvoDom'],
  lintuvo_dom_tab_stop__sig: 'vii',
  lintuvo_dom_tab_stop__deps: ['$LintuvoDom'],
  lintuvo_dom_tab_stop: function(id, stop) {
    // Still focused by a click or a touch; only Tab passes it by.
    LintuvoDom.elements[id].tabIndex = stop ? 0 : -1;
  },

  lintuvo_dom_max_length__sig: 'vii',
  lintuvo_dom_max_length: function(id, units) {
    var el = LintuvoDom.elements[id];
    if (units > 0) el.maxLength = units;
    else el.removeAttribute('maxlength');
  },

  lintuvo_dom_accessible_name__deps: ['$LintuvoDom'],
  lintuvo_dom_accessible_name__sig: 'vii',
  lintuvo_dom_accessible_name: function(id, utf8) {
    var name = UTF8ToString(utf8);
    var el = LintuvoDom.elements[id];
    if (name) el.setAttribute('aria-label', name);
    else el.removeAttribute('aria-label');
  },

  lintuvo_dom_title__sig: 'vi',
  lintuvo_dom_title: function(utf8) {
    document.title = UTF8ToString(utf8);
  },

  lintuvo_dom_show_error__deps: ['$LintuvoDom'],
  lintuvo_dom_show_error__sig: 'vii',
  lintuvo_dom_show_error: function(title, message) {
    var error = {title: UTF8ToString(title), message: UTF8ToString(message)};
    // The same error waiting already is not shown twice in a row.
    var errors = LintuvoDom.errors;
    var last = errors[errors.length - 1];
    if (last && last.title === error.title && last.message === error.message) return;
    errors.push(error);
    LintuvoDom.errorDialog();
    LintuvoDom.showNextError();
  },

  lintuvo_dom_guarded_call__deps: ['$LintuvoDom'],
  lintuvo_dom_guarded_call__sig: 'ii',
  lintuvo_dom_guarded_call: function(call) {
    var sp = stackSave();
    try {
      Module['_lintuvo_run_call'](call);
      return 0;
    } catch (e) {
      if (e === 'unwind' || (typeof ExitStatus !== 'undefined' && e instanceof ExitStatus)) throw e;
      // The exception left the module's frames without unwinding them: the stack goes back.
      stackRestore(sp);
      // A trap says what it is (RuntimeError: unreachable); a plain Error its message alone.
      var text = e instanceof Error
          ? (e.name && e.name !== 'Error' ? e.name + ': ' : '') + (e.message || '') : String(e);
      var size = lengthBytesUTF8(text) + 1;
      var p = _malloc(size);
      stringToUTF8(text, p, size);
      return p;
    }
  },

  // The page's clock and timeouts, for the timers (Emscripten's own lack the signatures a main
  // module needs to take their addresses).
  lintuvo_dom_now__sig: 'd',
  lintuvo_dom_now: function() {
    return performance.now();
  },

  // When the event being handled happened (a click's release, a key's press), else now: a
  // timer started by a click keeps the click's beat, however late the page got to it. An event
  // time from another clock, or older than a second, is not taken.
  lintuvo_dom_event_time__sig: 'd',
  lintuvo_dom_event_time: function() {
    var now = performance.now();
    var e = typeof window !== 'undefined' ? window.event : undefined;
    if (e && typeof e.timeStamp === 'number' && e.timeStamp <= now && now - e.timeStamp < 1000) {
      return e.timeStamp;
    }
    return now;
  },

  lintuvo_dom_set_timeout__sig: 'idi',
  lintuvo_dom_set_timeout: function(ms, timer) {
    return setTimeout(function() {
      Module['_lintuvo_event_timeout'](timer);
    }, ms);
  },

  lintuvo_dom_clear_timeout__sig: 'vi',
  lintuvo_dom_clear_timeout: function(id) {
    clearTimeout(id);
  },

  lintuvo_dom_watch_page_hide__sig: 'v',
  lintuvo_dom_watch_page_hide: function() {
    window.addEventListener('pagehide', function() {
      Module['_lintuvo_event_page_hide']();
    });
    // The program ended when the page was left; a page brought back from the back-forward
    // cache starts anew.
    window.addEventListener('pageshow', function(e) {
      if (e.persisted) location.reload();
    });
  },
});
