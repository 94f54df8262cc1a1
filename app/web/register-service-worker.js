// Installs the site's service worker (service-worker.js), which keeps Lintuvo working offline.
// Browsers offer none on a page that is not a secure context (plain http off the local machine);
// the page then works online only.
'use strict';

if ('serviceWorker' in navigator) {
  addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn('Lintuvo works online only: ' + error);
    });
  });
}
