// The page around the program: the module's settings, the library files of its drive C, and
// the window's box scaled as a whole to the browser's window, aspect kept, centred, in landscape
// and portrait alike.
'use strict';

// The files the library loader puts into the file system before the program starts (file
// system path: URL; index.html preloads them): the stand-in voice module. A page that set its
// own list first keeps it.
if (globalThis.lintuvoLibraryFiles === undefined) {
  globalThis.lintuvoLibraryFiles = {'/c/going32/govcapi.dll': 'drive_c/going32/govcapi.dll'};
}

var Module = {
  print: function(text) { console.log(text); },
  printErr: function(text) { console.error(text); },
  // The program could not start (its files did not arrive whole, or the browser lacks
  // WebAssembly): the page says so instead of staying empty.
  onAbort: function(what) {
    if (document.querySelector('.lintuvo-start-failed')) return;
    var message = document.createElement('p');
    message.className = 'lintuvo-start-failed';
    message.setAttribute('role', 'alert');
    message.textContent = 'Lintuvo \u7121\u6cd5\u555f\u52d5\uff1a' + what; // 無法啟動：
    document.body.appendChild(message);
  },
};

(function() {
  var holder = document.getElementById('lintuvo');
  var placed = '';

  function fit() {
    var form = holder.querySelector('.lintuvo-form');
    if (!form || !form.offsetWidth || !form.offsetHeight) return;
    var width = holder.clientWidth;
    var height = holder.clientHeight;
    var scale = Math.min(width / form.offsetWidth, height / form.offsetHeight);
    var left = (width - form.offsetWidth * scale) / 2;
    var top = (height - form.offsetHeight * scale) / 2;
    var transform = 'translate(' + left + 'px, ' + top + 'px) scale(' + scale + ')';
    // Placing it changes its style, which the observer sees: only a new place is set.
    if (transform === placed) return;
    placed = transform;
    form.style.transform = transform;
  }

  // Fitted once a frame at most, after layout and before paint: when the box shows or takes a
  // size, and when the window changes. Fitting on every change while the program builds the
  // window would lay the page out again for each of its elements.
  var sizes = new ResizeObserver(fit);
  sizes.observe(holder);
  new MutationObserver(function() {
    var form = holder.querySelector('.lintuvo-form');
    if (form && !form.lintuvoWatched) {
      form.lintuvoWatched = true;
      sizes.observe(form);
    }
  }).observe(holder, {childList: true});
})();
