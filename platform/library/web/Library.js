// The web build's library loader, for Library.cpp. A library is a WebAssembly module of its own,
// with its own memory, a file of drive C (Drive.js). Its entries are its exported functions; each
// takes texts (NUL-terminated, copied into the module's memory for the call) or nothing, and
// returns nothing. What it imports names the JavaScript it needs, as a DLL's imports name other
// DLLs: an import module "Speech.js" is the ES module of that name beside the library's URL,
// whose default export takes the host ({heap(), fs, path}: the library's own memory, the file
// system of drive C, the library's path in it) and returns {imports, unload}.
//
// Chromium refuses to compile a module above a few kilobytes synchronously on the main thread,
// and an ES module can only be imported asynchronously; so before the program starts, the
// site's library files are fetched, compiled, their JavaScript imported and the files put on
// drive C, all at once and each within a deadline (a file that does not come in time is
// missing, as for a 404), and LoadLibraryA only instantiates them, at once. Only documented
// interfaces are used: the WebAssembly and Fetch APIs, addRunDependency, the program's table.
mergeInto(LibraryManager.library, {
  $WebLibraries__deps: ['$LintuvoDrive', '$PATH'],
  // The files are asked for as soon as the script runs (the page preloads them), beside the
  // program's own download; they go on drive C before the program starts.
  $WebLibraries__postset: 'WebLibraries.fetching = WebLibraries.fetchAll();' +
    "Module['preRun'] = [].concat(Module['preRun'] || [], WebLibraries.prepareAll);",
  $WebLibraries: {
    // How long the start waits for a library file, its compilation and its JavaScript.
    kDeadline: 5000,
    // Absolute path -> {bytes, module, glues}, made before the program starts.
    prepared: {},
    // Handle -> {exports, memory, unloads, scratch, entries}.
    loaded: {},
    nextHandle: 1,
    // The promise of fetchAll.
    fetching: null,
    // Slots of the program's table that freed libraries' entries left, to use again.
    freeSlots: [],
    // Arity -> the compiled caller module of that arity (callerBytes).
    callers: {},

    warn: function(text) {
      console.warn('Lintuvo: ' + text);
    },

    // The files to put on drive C, path -> URL, as the page lists them.
    fileList: function() {
      return globalThis['lintuvoLibraryFiles'] || {};
    },

    // The ES modules a compiled library imports from, name -> their URLs beside `url`.
    scriptsOf: function(module, url) {
      var scripts = {};
      WebAssembly.Module.imports(module).forEach(function(entry) {
        if (/\.m?js$/.test(entry.module)) {
          scripts[entry.module] = new URL(entry.module, new URL(url, document.baseURI)).href;
        }
      });
      return scripts;
    },

    // {path, bytes, module, glues} of one file; module is null for a file that is no library,
    // which LoadLibraryA then refuses when asked. Rejects when the file is not there.
    fetchOne: async function(path, url, signal) {
      var response = await fetch(url, {signal: signal});
      if (!response.ok) throw new Error('HTTP ' + response.status);
      var file = {path: path, bytes: new Uint8Array(await response.arrayBuffer()), module: null,
                  glues: {}};
      try {
        file.module = await WebAssembly.compile(file.bytes);
      } catch (e) {
        return file;
      }
      var scripts = WebLibraries.scriptsOf(file.module, url);
      await Promise.all(Object.keys(scripts).map(async function(name) {
        file.glues[name] = await import(/* webpackIgnore: true */ scripts[name]);
      }));
      return file;
    },

    // The file, or null when it did not come whole within the deadline (said on the console).
    fetchWithin: function(path, url) {
      var controller = typeof AbortController === 'function' ? new AbortController() : null;
      var timer;
      var late = new Promise(function(resolve, reject) {
        timer = setTimeout(function() {
          if (controller) controller.abort();
          reject(new Error('no answer within ' + WebLibraries.kDeadline / 1000 + ' s'));
        }, WebLibraries.kDeadline);
      });
      return Promise.race([WebLibraries.fetchOne(path, url, controller && controller.signal), late])
        .catch(function(e) {
          WebLibraries.warn('library ' + url + ' not loaded: ' + (e && e.message || e));
          return null;
        })
        .finally(function() {
          clearTimeout(timer);
        });
    },

    // A module whose export "f" takes `arity` i32 and returns nothing, calling its import "e"
    // "f": how a JavaScript function goes into the program's table (a table takes only
    // WebAssembly functions). Tiny: compiled at once, where it is needed.
    callerBytes: function(arity) {
      var type = [0x60, arity].concat(new Array(arity).fill(0x7f), [0]);
      return new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, type.length + 1, 1].concat(type,
        [2, 7, 1, 1, 0x65, 1, 0x66, 0, 0,  // import "e" "f", a function of type 0
          7, 5, 1, 1, 0x66, 0, 0]));  // export "f", function 0
    },

    fetchAll: function() {
      var files = {};
      try {
        files = WebLibraries.fileList();
      } catch (e) {
        WebLibraries.warn('library files not listed: ' + e);
      }
      return Promise.all(Object.keys(files).map(function(path) {
        return WebLibraries.fetchWithin(path, files[path]);
      }));
    },

    prepareAll: function() {
      addRunDependency('lintuvo-libraries');
      WebLibraries.fetching.then(function(files) {
        files.forEach(function(file) {
          if (!file) return;
          try {
            var path = LintuvoDrive.absolute(file.path);
            LintuvoDrive.put(path, file.bytes);
            if (file.module) WebLibraries.prepared[path] = file;
          } catch (e) {
            WebLibraries.warn('library ' + file.path + ' not put in place: ' + e);
          }
        });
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

    // The compiled module and its JavaScript for the file `bytes` now at `path`. A file put there
    // after the start is compiled now, and has no JavaScript.
    compiled: function(path, bytes) {
      var prepared = WebLibraries.prepared[path];
      if (prepared && WebLibraries.sameBytes(prepared.bytes, bytes)) return prepared;
      return {module: new WebAssembly.Module(bytes), glues: {}};
    },

    // The handle of the library instantiated from the file at `path`, 0 where there is no file;
    // throws when the file is no library.
    load: function(path) {
      var bytes = LintuvoDrive.read(path);
      if (!bytes) return 0;
      var compiled;
      try {
        compiled = WebLibraries.compiled(path, bytes);
      } catch (e) {
        throw new Error('not a WebAssembly module');
      }
      var library = {exports: null, memory: null, unloads: [], scratch: null, entries: {}};
      var imports = {};
      WebAssembly.Module.imports(compiled.module).forEach(function(entry) {
        if (imports[entry.module]) return;
        var glue = compiled.glues[entry.module];
        if (!glue) throw new Error('needs ' + entry.module + ', which is not loaded');
        var made = glue['default']({
          heap: function() { return new Uint8Array(library.memory.buffer); },
          fs: LintuvoDrive.fs(),
          path: path,
        }) || {};
        if (made['unload']) library.unloads.push(made['unload']);
        imports[entry.module] = made['imports'] || {};
      });
      try {
        var instance = new WebAssembly.Instance(compiled.module, imports);
        library.exports = instance.exports;
        library.memory = instance.exports['memory'];
        if (!(library.memory instanceof WebAssembly.Memory)) {
          throw new Error('has no memory of its own');
        }
        // A reactor's constructors, as a library's run when it is loaded.
        var initialize = instance.exports['_initialize'];
        if (typeof initialize === 'function') initialize();
      } catch (e) {
        WebLibraries.unload(library);
        throw e;
      }
      var handle = WebLibraries.nextHandle++;
      WebLibraries.loaded[handle] = library;
      return handle;
    },

    unload: function(library) {
      library.unloads.forEach(function(unload) {
        try {
          unload();
        } catch (e) {
          WebLibraries.warn('library unload failed: ' + e);
        }
      });
    },

    // The program's NUL-terminated text at `address` copied to the library's memory, its address
    // there; texts of one call follow each other.
    copyText: function(library, address, offset) {
      var end = address;
      while (HEAPU8[end] !== 0) ++end;
      var size = end - address + 1;
      var scratch = library.scratch;
      if (!scratch || offset + size > scratch.size) {
        // Pages of its own at the end of the module's memory, above all it uses.
        var pages = Math.ceil((offset + size) / 65536);
        scratch = library.scratch = {base: library.memory.grow(pages) * 65536, size: pages * 65536};
        offset = 0;
      }
      var memory = new Uint8Array(library.memory.buffer);
      memory.set(HEAPU8.subarray(address, end + 1), scratch.base + offset);
      return {address: scratch.base + offset, next: offset + size};
    },

    // A function of the program's table that calls the entry, its texts copied in.
    bind: function(library, entry) {
      var call = function() {
        var args = [];
        var offset = 0;
        for (var i = 0; i < arguments.length; ++i) {
          if (arguments[i] === 0) {
            args.push(0);
          } else {
            var copied = WebLibraries.copyText(library, arguments[i], offset);
            args.push(copied.address);
            offset = copied.next;
          }
        }
        entry.apply(null, args);
      };
      var arity = entry.length;
      var module = WebLibraries.callers[arity] ||
        (WebLibraries.callers[arity] = new WebAssembly.Module(WebLibraries.callerBytes(arity)));
      var caller = new WebAssembly.Instance(module, {'e': {'f': call}}).exports['f'];
      var table = WebLibraries.table();
      var slot = WebLibraries.freeSlots.length ? WebLibraries.freeSlots.pop() : table.grow(1);
      table.set(slot, caller);
      return slot;
    },

    // The program's table of functions: the glue's own name for it in Debian 12's emscripten;
    // newer ones name it only for a library that asks for it by name, and export it always.
    table: function() {
      if (typeof wasmTable !== 'undefined') return wasmTable;
      if (typeof wasmExports !== 'undefined') return wasmExports['__indirect_function_table'];
      return Module['asm']['__indirect_function_table'];
    },

    // The entry's slot of the program's table, empty again.
    unbind: function(slot) {
      WebLibraries.table().set(slot, null);
      WebLibraries.freeSlots.push(slot);
    },
  },

  lintuvo_library_load__deps: ['$WebLibraries'],
  lintuvo_library_load__sig: 'ii',
  lintuvo_library_load: function(pathPtr) {
    var path = new TextDecoder().decode(HEAPU8.subarray(pathPtr, HEAPU8.indexOf(0, pathPtr)));
    try {
      return WebLibraries.load(PATH.normalize(path));
    } catch (e) {
      // (No such file is no error: the search goes on in silence.) A file that is there but no
      // library, or one that failed while it was being set up, is said.
      WebLibraries.warn('library ' + path + ' not loaded: ' + (e && e.message || e));
      return 0;
    }
  },

  lintuvo_library_entry__deps: ['$WebLibraries'],
  lintuvo_library_entry__sig: 'iii',
  lintuvo_library_entry: function(handle, namePtr) {
    var library = WebLibraries.loaded[handle];
    var name = new TextDecoder().decode(HEAPU8.subarray(namePtr, HEAPU8.indexOf(0, namePtr)));
    if (!library || !Object.prototype.hasOwnProperty.call(library.exports, name)) return 0;
    var entry = library.exports[name];
    // A memory, table or global is no entry.
    if (typeof entry !== 'function') return 0;
    if (!library.entries[name]) library.entries[name] = WebLibraries.bind(library, entry);
    return library.entries[name];
  },

  lintuvo_library_free__deps: ['$WebLibraries'],
  lintuvo_library_free__sig: 'ii',
  lintuvo_library_free: function(handle) {
    var library = WebLibraries.loaded[handle];
    if (!library) return 0;
    delete WebLibraries.loaded[handle];
    // A WebAssembly instance cannot be unmapped: its entries leave the program's table, and its
    // JavaScript is told, as a library is at unload.
    Object.keys(library.entries).forEach(function(name) {
      WebLibraries.unbind(library.entries[name]);
    });
    WebLibraries.unload(library);
    return 1;
  },
});
