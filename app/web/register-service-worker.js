// Installs the site's service worker (service-worker.js), which keeps Lintuvo working offline.
// Browsers offer none on a page that is not a secure context (plain http off the local machine);
// the page then works online only.
//
// A returning visitor's page comes from the cache, then the browser finds a new build's worker.
// Once that worker has all the new files it takes over; a page nobody has touched yet is opened
// again at once, so that the visit shows the new build; one in use keeps its build to the end.
'use strict';

if ('serviceWorker' in navigator) {
  var lintuvoTouched = false;
  ['pointerdown', 'keydown'].forEach(function(type) {
    addEventListener(type, function() { lintuvoTouched = true; }, {capture: true, once: true});
  });
  var lintuvoWasControlled = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener('controllerchange', function() {
    if (lintuvoWasControlled && !lintuvoTouched) location.reload();
    lintuvoWasControlled = true;
  });
  addEventListener('load', function() {
    navigator.serviceWorker.register('service-worker.js').catch(function(error) {
      console.warn('Lintuvo works online only: ' + error);
    });
  });
}
