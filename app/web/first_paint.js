// The window's first paint, made at build time by the program itself: the same program, built
// for node, builds its window from its description through the same backend (Dom.js) into a
// page that only records; what that page holds once the window shows is written out as the
// elements of index.html and the rules of lintuvo.css (classes, no inline style: the page's
// Content-Security-Policy holds). The page then shows the window before the program runs, and
// the program takes those elements over as its own. Anything of the page the backend uses that
// this page does not know stops the build, so the first paint cannot quietly differ.
// node lintuvo_first_paint.js <index.html> <lintuvo.css> <out index.html> <out lintuvo.css>
'use strict';

(function() {
  var fs = require('fs');
  var args = process.argv.slice(2);
  if (args.length !== 4) {
    console.error('usage: lintuvo_first_paint.js <page> <stylesheet> <out page> <out stylesheet>');
    process.exit(2);
  }

  function fail(message) {
    console.error('first paint: ' + message);
    process.exit(1);
  }

  // A style that keeps what is set on it, in order, as CSS properties.
  function Style() {
    var set = new Map();
    return new Proxy({}, {
      set: function(_, name, value) {
        var css = String(name).replace(/[A-Z]/g, function(c) { return '-' + c.toLowerCase(); });
        if (!/^[a-z-]+$/.test(css)) fail('a style named ' + String(name));
        set.delete(css);
        if (value !== '') set.set(css, String(value));
        return true;
      },
      get: function(_, name) {
        if (name === 'lintuvoRules') return set;
        var css = String(name).replace(/[A-Z]/g, function(c) { return '-' + c.toLowerCase(); });
        return set.has(css) ? set.get(css) : '';
      },
    });
  }

  // The properties an element may take, and the attribute each is (a flag's or a value's).
  var properties = {
    className: 'class', id: 'id', hidden: 'hidden', type: 'type', autocomplete: 'autocomplete',
    inputMode: 'inputmode', tabIndex: 'tabindex', maxLength: 'maxlength', value: 'value',
    spellcheck: 'spellcheck',
  };

  function Element(tag) {
    var self;
    var el = {
      tagName: tag.toUpperCase(),
      attributes: new Map(),
      children: [],
      lintuvoParent: null,
      text: '',
      style: Style(),
      setAttribute: function(name, value) { el.attributes.set(name, String(value)); },
      getAttribute: function(name) {
        return el.attributes.has(name) ? el.attributes.get(name) : null;
      },
      removeAttribute: function(name) { el.attributes.delete(name); },
      addEventListener: function() {},
      setSelectionRange: function() {},
      appendChild: function(child) { return el.insertBefore(child, null); },
      insertBefore: function(child, before) {
        if (child.parentNode) child.remove();
        var at = before ? el.children.indexOf(before) : el.children.length;
        el.children.splice(at < 0 ? el.children.length : at, 0, child);
        child.lintuvoParent = self;
        return child;
      },
      remove: function() {
        if (!el.lintuvoParent) return;
        var siblings = el.lintuvoParent.children;
        siblings.splice(siblings.indexOf(self), 1);
        el.lintuvoParent = null;
      },
    };
    var sibling = function(step) {
      if (!el.lintuvoParent) return null;
      var siblings = el.lintuvoParent.children;
      return siblings[siblings.indexOf(self) + step] || null;
    };
    var getters = {
      firstChild: function() { return el.children[0] || null; },
      firstElementChild: function() { return el.children[0] || null; },
      nextSibling: function() { return sibling(1); },
      nextElementSibling: function() { return sibling(1); },
      classList: function() {
        return {contains: function(c) { return (el.getAttribute('class') || '').split(' ').indexOf(c) >= 0; }};
      },
      textContent: function() { return el.text; },
      parentNode: function() { return el.lintuvoParent; },
    };
    self = new Proxy(el, {
      get: function(target, name) {
        if (Object.prototype.hasOwnProperty.call(getters, name)) return getters[name]();
        if (Object.prototype.hasOwnProperty.call(properties, name)) {
          var a = target.getAttribute(properties[name]);
          return name === 'hidden' ? a !== null : a === null ? '' : a;
        }
        return target[name];
      },
      set: function(target, name, value) {
        if (name === 'textContent') {
          target.text = String(value);
        } else if (Object.prototype.hasOwnProperty.call(properties, name)) {
          var attribute = properties[name];
          if (name === 'hidden') {
            if (value) target.attributes.set(attribute, '');
            else target.attributes.delete(attribute);
          } else {
            target.attributes.set(attribute, String(value));
          }
        } else if (String(name).startsWith('lintuvo')) {
          target[name] = value; // the backend's own notes on an element
        } else {
          fail('an element property ' + String(name));
        }
        return true;
      },
    });
    return self;
  }

  var holder = Element('main');
  holder.id = 'lintuvo';
  var root = Element('html');
  var body = Element('body');
  globalThis.document = {
    documentElement: root,
    body: body,
    title: '',
    createElement: Element,
    getElementById: function(id) { return id === 'lintuvo' ? holder : null; },
    addEventListener: function() {},
  };
  globalThis.window = {addEventListener: function() {}};

  var escapeText = function(s) {
    return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  };
  var escapeAttribute = function(s) { return escapeText(s).replace(/"/g, '&quot;'); };

  // Each element as markup, its style as the rule of a class of its own (by its name).
  function write(el, rules) {
    var style = el.style.lintuvoRules;
    if (style.size) {
      var name = el.getAttribute('data-lintuvo-name') || 'form';
      if (!/^[A-Za-z0-9_]+$/.test(name)) fail('a component named ' + name);
      var paintClass = 'lintuvo-paint-' + name;
      el.setAttribute('class', el.getAttribute('class') + ' ' + paintClass);
      rules.push('#lintuvo .' + paintClass + ' ' + block(style));
    }
    var html = '<' + el.tagName.toLowerCase();
    el.attributes.forEach(function(value, attribute) {
      html += ' ' + attribute + (value === '' && attribute === 'hidden' ? '' : '="' + escapeAttribute(value) + '"');
    });
    html += '>';
    if (el.tagName === 'INPUT') return html;
    html += escapeText(el.text);
    el.children.forEach(function(child) { html += write(child, rules); });
    return html + '</' + el.tagName.toLowerCase() + '>';
  }

  function block(style) {
    var lines = [];
    style.forEach(function(value, property) {
      if (/[;{}<]/.test(value)) fail('a style value ' + value);
      lines.push('  ' + property + ': ' + value + ';');
    });
    return '{\n' + lines.join('\n') + '\n}';
  }

  function writeOut() {
    var form = holder.children[0];
    if (holder.children.length !== 1 || !form || form.hidden) {
      fail('the program showed no window');
    }
    var rules = [];
    var markup = write(form, rules);
    var page = fs.readFileSync(args[0], 'utf8');
    var empty = '<main id="lintuvo"></main>';
    if (page.indexOf(empty) < 0) fail(args[0] + ' has no ' + empty);
    page = page.replace(empty, '<main id="lintuvo">' + markup + '</main>');
    var html = root.style.lintuvoRules;
    if (html.size) rules.unshift('html ' + block(html));
    var sheet = fs.readFileSync(args[1], 'utf8');
    var mark = '/* The window\'s first paint (the build writes it here). */';
    if (sheet.indexOf(mark) < 0) fail(args[1] + ' has no ' + mark);
    sheet = sheet.replace(mark, '/* The window\'s first paint, written by the build. */\n' +
      rules.join('\n'));
    var writeIfChanged = function(file, text) {
      var old = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null;
      if (old !== text) fs.writeFileSync(file, text);
      else fs.utimesSync(file, new Date(), new Date());
    };
    writeIfChanged(args[2], page);
    writeIfChanged(args[3], sheet);
    process.exit(0);
  }

  // Once main has run: the window as it first shows.
  Module['postRun'] = [function() {
    try {
      writeOut();
    } catch (e) {
      fail(e && e.stack || e);
    }
  }];
  Module['onAbort'] = function(what) { fail('the program stopped: ' + what); };
})();
