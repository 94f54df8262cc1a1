// The window's box scaled as a whole to the browser's window (aspect kept, centred, in landscape
// and portrait alike) clear of the way to the licence, and the boxes' touch areas. Small and
// on its own, asked for with the stylesheet and run as it comes, so that it watches the window
// before the browser's first frame and places it in that frame, not once page.js (which loads
// the program) has come and run.
'use strict';

(function() {
  // The window's room and the licence's link, once the page's parser has read them.
  var holder = null;
  var about = null;
  var placed = '';

  // A control's place in the form, as the program set it, else as the page's first paint has
  // it (whether it shows yet or not).
  function place(el) {
    var s = el.style;
    var painted = s.left ? s : getComputedStyle(el);
    return {left: parseFloat(painted.left) || 0, top: parseFloat(painted.top) || 0,
      width: parseFloat(painted.width) || 0, height: parseFloat(painted.height) || 0};
  }

  // A box's touch area: the box grown to 44 CSS pixels each way at least, into the inert space
  // around it (its caption, the number above), never over a panel or another box. A tap on it
  // focuses the box as a tap on the box does.
  function touchArea(edit, scale) {
    var area = edit.lintuvoTouchArea;
    if (!area) {
      area = edit.lintuvoTouchArea = document.createElement('label');
      area.className = 'lintuvo-touch-area';
      area.htmlFor = edit.id;
      area.setAttribute('aria-hidden', 'true');
      // Focused here too: a label passes on no click that follows another closely (a second
      // tap, a double click).
      area.addEventListener('click', function(e) {
        e.preventDefault();
        edit.focus();
      });
      edit.parentNode.insertBefore(area, edit);
    }
    var side = Math.ceil(44 / scale) + 1;
    var box = place(edit);
    var width = Math.max(box.width, side);
    var height = Math.max(box.height, side);
    var form = edit.parentNode;
    // Centred on the box, but inside the form, which cuts off what runs past its edges: a box
    // near an edge grows the other way, over its caption.
    var r = {left: box.left + (box.width - width) / 2, top: box.top + (box.height - height) / 2};
    r.left = Math.max(0, Math.min(r.left, form.offsetWidth - width));
    r.top = Math.max(0, Math.min(r.top, form.offsetHeight - height));
    r.right = r.left + width;
    r.bottom = r.top + height;
    var others = form.querySelectorAll('.lintuvo-panel, .lintuvo-edit');
    for (var i = 0; i < others.length; ++i) {
      var o = others[i];
      if (o === edit || o.hidden) continue;
      var p = place(o);
      var ol = p.left, ot = p.top, or = ol + p.width, ob = ot + p.height;
      if (ol >= r.right || or <= r.left || ot >= r.bottom || ob <= r.top) continue;
      // Away from it on the side where it lies: below or above the box, else beside it.
      if (ot >= box.top + box.height) r.bottom = ot;
      else if (ob <= box.top) r.top = ob;
      else if (ol >= box.left + box.width) r.right = ol;
      else if (or <= box.left) r.left = or;
    }
    // What the cut took on one side is grown on the other, as far as the form allows.
    if (r.bottom - r.top < height) {
      if (r.bottom < box.top + height) r.top = Math.max(0, r.bottom - height);
      else r.bottom = Math.min(form.offsetHeight, r.top + height);
    }
    if (r.right - r.left < width) {
      if (r.right < box.left + width) r.left = Math.max(0, r.right - width);
      else r.right = Math.min(form.offsetWidth, r.left + width);
    }
    area.style.left = r.left + 'px';
    area.style.top = r.top + 'px';
    area.style.width = (r.right - r.left) + 'px';
    area.style.height = (r.bottom - r.top) + 'px';
  }

  // The window's scale and place in the room: as large as it fits, centred, and clear of the
  // way to the licence in the room's bottom right corner. Where the room beside or below it is
  // too narrow for the link, the window moves away from the corner; where it has none, the
  // window is made as much smaller as the link needs, beside or below it, whichever keeps it
  // larger.
  function layout(width, height, formWidth, formHeight) {
    var linkWidth = about ? about.offsetWidth : 0;
    var linkHeight = about ? about.offsetHeight : 0;
    var scale = Math.min(width / formWidth, height / formHeight);
    if (linkWidth && width - formWidth * scale < linkWidth &&
        height - formHeight * scale < linkHeight) {
      var clear = Math.max(Math.min((width - linkWidth) / formWidth, height / formHeight),
        Math.min(width / formWidth, (height - linkHeight) / formHeight));
      // A room smaller than the link itself: the window is not given up for it.
      if (clear > 0) scale = clear;
    }
    var freeX = width - formWidth * scale;
    var freeY = height - formHeight * scale;
    var left = freeX / 2;
    var top = freeY / 2;
    if (linkWidth && left < linkWidth && top < linkHeight) {
      // The smaller move of the two that clear the corner (a room made to fit the link may
      // come out a rounding error short of it).
      var besideMove = freeX >= linkWidth - 0.01 ? linkWidth - left : Infinity;
      var belowMove = freeY >= linkHeight - 0.01 ? linkHeight - top : Infinity;
      if (besideMove < Infinity && besideMove <= belowMove) left = freeX - linkWidth;
      else if (belowMove < Infinity) top = freeY - linkHeight;
    }
    return {scale: scale, left: left, top: top};
  }

  function fit() {
    var form = holder && holder.querySelector('.lintuvo-form');
    if (!form || !form.offsetWidth || !form.offsetHeight) return;
    // The holder is the window less its safe areas (the stylesheet); an engine that cannot
    // place it so still has the window itself.
    var width = holder.clientWidth || document.documentElement.clientWidth;
    var height = holder.clientHeight || document.documentElement.clientHeight;
    var spot = layout(width, height, form.offsetWidth, form.offsetHeight);
    var scale = spot.scale;
    var transform = 'translate(' + spot.left + 'px, ' + spot.top + 'px) scale(' + scale + ')';
    var edits = form.querySelectorAll('.lintuvo-edit');
    for (var i = 0; i < edits.length; ++i) touchArea(edits[i], scale);
    // Placing it changes its style, which the observer sees: only a new place is set.
    if (transform === placed) return;
    placed = transform;
    form.style.transform = transform;
    // Shown once placed (the stylesheet): the page's first paint never flashes unscaled.
    form.classList.add('lintuvo-placed');
  }
  // Again once the program has the window: its boxes' touch areas from its own places.
  globalThis.lintuvoFit = fit;

  // Fitted once a frame at most, after layout and before paint: when the box shows or takes a
  // size, and when the window changes. Fitting on every change while the program builds the
  // window would lay the page out again for each of its elements. An engine without
  // ResizeObserver fits at the window's changes and the form's, at the next frame.
  var observe;
  var sizes = null;
  if (typeof ResizeObserver === 'function') {
    sizes = new ResizeObserver(fit);
    observe = function(form) { sizes.observe(form); };
  } else {
    var pending = false;
    var fitSoon = function() {
      if (pending) return;
      pending = true;
      requestAnimationFrame(function() {
        pending = false;
        fit();
      });
    };
    addEventListener('resize', fitSoon);
    observe = function(form) {
      new MutationObserver(fitSoon).observe(form, {attributes: true, subtree: true,
        attributeFilter: ['hidden']});
      fitSoon();
    };
  }
  var watch = function() {
    var form = holder.querySelector('.lintuvo-form');
    if (form && !form.lintuvoWatched) {
      form.lintuvoWatched = true;
      observe(form);
    }
  };
  // The room, its window (the page's first paint, then the program's) and the link, each
  // watched as the parser reads it: an observer's first report comes in the frame after it
  // begins, laid out and before it is painted.
  var look = function() {
    if (!holder && (holder = document.getElementById('lintuvo'))) {
      if (sizes) sizes.observe(holder);
      new MutationObserver(watch).observe(holder, {childList: true});
    }
    if (holder) watch();
    // The link's size too: its text takes another face once the device's fonts are read.
    if (!about && (about = document.querySelector('.lintuvo-about')) && sizes) sizes.observe(about);
    return holder && about && holder.querySelector('.lintuvo-form');
  };
  if (!look()) {
    var reading = new MutationObserver(function() {
      if (look()) reading.disconnect();
    });
    reading.observe(document.documentElement, {childList: true, subtree: true});
    document.addEventListener('DOMContentLoaded', function() {
      reading.disconnect();
      look();
    });
  }
  // page.js, when it ran first, waits for this.
  if (globalThis.lintuvoPlaced) globalThis.lintuvoPlaced();
})();
