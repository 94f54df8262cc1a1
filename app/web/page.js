// The page around the program: the module's settings, and the window's box scaled as a whole to
// the browser's window, aspect kept, centred, in landscape and portrait alike.
'use strict';

var Module = {
  print: function(text) { console.log(text); },
  printErr: function(text) { console.error(text); },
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

  // The form's box appears and takes its size when the program starts.
  new MutationObserver(fit).observe(holder, {childList: true, subtree: true, attributes: true,
                                             attributeFilter: ['style', 'hidden']});
  window.addEventListener('resize', fit);
})();
