// The web build's library loader, for Library.cpp. A library is a WebAssembly side module in
// Emscripten's file system; it may carry the JavaScript it needs (the browser's APIs can be
// reached from nowhere else) as an ES module in its custom section "lintuvo.js", whose default
// export takes the host ({heap(), fs, path}) and returns {imports, unload}.
//
// Chromium refuses to compile a module above a few kilobytes synchronously on the main thread
// (newer versions allow more), and an ES module can only be imported asynchronously; so before
// the program starts, the site's library files are fetched, compiled, their JavaScript imported
// and the files put into the file system, and LoadLibraryA only instantiates them, at once.
mergeInto(LibraryManager.library, {
  $WebLibraries__deps: ['$FS', '$PATH', '$PATH_FS', '$loadWebAssemblyModule'],
  // The files are fetched, compiled and their JavaScript imported as soon as the script runs,
  // beside the program's own download; they go into the file system before the program starts.
  $WebLibraries__postset:
    'WebLibraries.fetching = WebLibraries.fetchAll(); addOnPreRun(WebLibraries.prepareAll);',
  $WebLibraries: {
    // Absolute path -> {bytes, module, glue}, made before the program starts.
    prepared: {},
    // Handle -> {exports, glue}.
    loaded: {},
    nextHandle: 1,
    // The promise of fetchAll.
    fetching: null,

    // The files to put into the file system, path -> URL: the site's drive C as its list
    // drive_c/files.json names it, unless a page sets globalThis.lintuvoLibraryFiles first.
    fileList: async function() {
      if (globalThis.lintuvoLibraryFiles) return globalThis.lintuvoLibraryFiles;
      var response = await fetch('drive_c/files.json');
      if (!response.ok) return {};
      var files = {};
      (await response.json()).forEach(function(name) {
        files['/c/' + name] = 'drive_c/' + name;
      });
      return files;
    },

    // {path, bytes, module, glue} of one file; module and glue are null for a file that is no
    // library, which LoadLibraryA then refuses when asked.
    fetchOne: async function(path, url) {
      var response = await fetch(url);
      if (!response.ok) return null;
      var file = {path: path, bytes: new Uint8Array(await response.arrayBuffer()), module: null,
                  glue: null};
      try {
        file.module = await WebAssembly.compile(file.bytes);
      } catch (e) {
        return file;
      }
      var sections = WebAssembly.Module.customSections(file.module, 'lintuvo.js');
      if (sections.length > 0) {
        var source = URL.createObjectURL(new Blob([sections[0]], {type: 'text/javascript'}));
        try {
          file.glue = await import(/* webpackIgnore: true */ source);
        } finally {
          URL.revokeObjectURL(source);
        }
      }
      return file;
    },

    fetchAll: async function() {
      var files = {};
      try {
        files = await WebLibraries.fileList();
      } catch (e) {
        err('library files not listed: ' + e);
      }
      return Promise.all(Object.keys(files).map(function(path) {
        return WebLibraries.fetchOne(path, files[path]).catch(function(e) {
          err('library ' + path + ' not fetched: ' + e);
          return null;
        });
      }));
    },

    prepareAll: function() {
      addRunDependency('lintuvo-libraries');
      WebLibraries.fetching.then(function(files) {
        files.forEach(function(file) {
          if (!file) return;
          var path = PATH_FS.resolve(file.path);
          FS.mkdirTree(PATH.dirname(path));
          FS.writeFile(path, file.bytes);
          if (file.module) WebLibraries.prepared[path] = file;
        });
      }).catch(function(e) {
        err('library files not prepared: ' + e);
      }).finally(function() {
        removeRunDependency('lintuvo-libraries');
      });
    },

    sameBytes: function(a, b) {
      if (a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i) {
        if (a[i] !== b[i]) return false;
      }
      return true;
    },

    // The compiled module and its JavaScript for the file now at `path`; null when it is no
    // library, or one whose JavaScript could not be imported before the start.
    compiled: function(path) {
      var bytes = FS.readFile(path);
      var prepared = WebLibraries.prepared[path];
      if (prepared && WebLibraries.sameBytes(prepared.bytes, bytes)) return prepared;
      var module = new WebAssembly.Module(bytes);
      if (WebAssembly.Module.customSections(module, 'lintuvo.js').length > 0) return null;
      return {module: module, glue: null};
    },

    load: function(path) {
      var node = FS.lookupPath(path, {follow: true}).node;
      if (!FS.isFile(node.mode)) return 0;
      var compiled = WebLibraries.compiled(path);
      if (!compiled) return 0;
      var glue = compiled.glue ? compiled.glue.default({
        heap: function() { return HEAPU8; },
        fs: FS,
        path: path,
      }) : {};
      // The module's imports are bound to this instance alone: offered while it is instantiated
      // and withdrawn afterwards, so that nothing of it stays in the program's namespace.
      var imports = glue.imports || {};
      var offered = Object.keys(imports).filter(function(name) { return !(name in asmLibraryArg); });
      offered.forEach(function(name) { asmLibraryArg[name] = imports[name]; });
      var exports;
      try {
        exports = loadWebAssemblyModule(compiled.module, {loadAsync: false, global: false, nodelete: false});
      } finally {
        offered.forEach(function(name) { delete asmLibraryArg[name]; });
      }
      var handle = WebLibraries.nextHandle++;
      WebLibraries.loaded[handle] = {exports: exports, glue: glue};
      return handle;
    },
  },

  lintuvo_library_load__deps: ['$WebLibraries'],
  lintuvo_library_load__sig: 'ii',
  lintuvo_library_load: function(pathPtr) {
    try {
      return WebLibraries.load(PATH.normalize(UTF8ToString(pathPtr)));
    } catch (e) {
      // No such file, not a library, or one that failed while it was being set up: no library.
      return 0;
    }
  },

  lintuvo_library_entry__deps: ['$WebLibraries'],
  lintuvo_library_entry__sig: 'iii',
  lintuvo_library_entry: function(handle, namePtr) {
    var library = WebLibraries.loaded[handle];
    var name = UTF8ToString(namePtr);
    if (!library || !Object.prototype.hasOwnProperty.call(library.exports, name)) return 0;
    var entry = library.exports[name];
    // A data symbol is no entry.
    return typeof entry === 'function' ? addFunction(entry) : 0;
  },

  lintuvo_library_free__deps: ['$WebLibraries'],
  lintuvo_library_free__sig: 'ii',
  lintuvo_library_free: function(handle) {
    var library = WebLibraries.loaded[handle];
    if (!library) return 0;
    delete WebLibraries.loaded[handle];
    // A WebAssembly instance cannot be unmapped; the module is told, as a library is at unload.
    if (library.glue.unload) library.glue.unload();
    return 1;
  },
});
