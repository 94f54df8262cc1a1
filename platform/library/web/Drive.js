// The files of drive C as the library loader (Library.js) keeps them: Emscripten's file system
// where the program has one, else a folder in memory of its own. The program itself only asks
// whether a file is there (stat) and where it is (getcwd), and its library files are put in
// place before it starts; Emscripten's whole file system would be more than half of its glue.
mergeInto(LibraryManager.library, {
#if FILESYSTEM
  $LintuvoDrive__deps: ['$FS', '$PATH', '$PATH_FS'],
  $LintuvoDrive: {
    absolute: function(path) {
      return PATH_FS.resolve(path);
    },
    put: function(path, bytes) {
      FS.mkdirTree(PATH.dirname(path));
      FS.writeFile(path, bytes);
    },
    // The bytes of the file at the absolute `path`, or null where there is no file.
    read: function(path) {
      var node;
      try {
        node = FS.lookupPath(path, {follow: true}).node;
      } catch (e) {
        if (e instanceof FS.ErrnoError) return null;
        throw e;
      }
      return FS.isFile(node.mode) ? FS.readFile(path) : null;
    },
    // The file system a library's JavaScript is given.
    fs: function() {
      return FS;
    },
  },
#else
  $LintuvoDrive__deps: ['$PATH'],
  $LintuvoDrive: {
    // Absolute path -> the file's bytes. A folder is there when a file is in it.
    files: {},
    // The current folder is the top one, as the file system's is.
    absolute: function(path) {
      return PATH.normalize('/' + path);
    },
    put: function(path, bytes) {
      LintuvoDrive.files[LintuvoDrive.absolute(path)] = new Uint8Array(bytes);
    },
    read: function(path) {
      var bytes = LintuvoDrive.files[LintuvoDrive.absolute(path)];
      return bytes ? bytes.slice() : null;
    },
    isFolder: function(path) {
      var folder = LintuvoDrive.absolute(path).replace(/\/+$/, '');
      if (folder === '') return true;
      return Object.keys(LintuvoDrive.files).some(function(file) {
        return file.startsWith(folder + '/');
      });
    },
    // The file system calls a library's JavaScript may make on its own files (a log of its
    // own, say): open, write (at the end) and close, readFile and writeFile, and mkdirTree,
    // which has nothing to do (a folder is there once a file is in it).
    fsCalls: null,
    fs: function() {
      if (LintuvoDrive.fsCalls) return LintuvoDrive.fsCalls;
      var missing = function(path) {
        return new Error('ENOENT: no such file: ' + path);
      };
      return LintuvoDrive.fsCalls = {
        open: function(path, flags) {
          var file = LintuvoDrive.absolute(path);
          var kept = LintuvoDrive.files[file];
          var mode = String(flags || 'r');
          if (!kept && mode[0] === 'r') throw missing(path);
          if (!kept || mode[0] === 'w') LintuvoDrive.files[file] = new Uint8Array(0);
          return {path: file};
        },
        write: function(stream, buffer, offset, length) {
          var kept = LintuvoDrive.files[stream.path];
          var grown = new Uint8Array(kept.length + length);
          grown.set(kept);
          grown.set(buffer.subarray(offset, offset + length), kept.length);
          LintuvoDrive.files[stream.path] = grown;
          return length;
        },
        close: function() {},
        readFile: function(path, options) {
          var bytes = LintuvoDrive.read(path);
          if (!bytes) throw missing(path);
          return options && options.encoding === 'utf8' ? new TextDecoder().decode(bytes) : bytes;
        },
        writeFile: function(path, data) {
          LintuvoDrive.put(path, typeof data === 'string' ? new TextEncoder().encode(data) : data);
        },
        mkdirTree: function() {},
      };
    },
  },

  // A file (read-only) or a folder of the drive, its size; nothing else of it is kept.
  __syscall_stat64__deps: ['$LintuvoDrive'],
  __syscall_stat64: function(pathPtr, buf) {
    var path = UTF8ToString(pathPtr);
    var bytes = LintuvoDrive.files[LintuvoDrive.absolute(path)];
    var mode;
    if (bytes) mode = {{{ cDefine('S_IFREG') }}} | 292; // 0444
    else if (LintuvoDrive.isFolder(path)) mode = {{{ cDefine('S_IFDIR') }}} | 365; // 0555
    else return -{{{ cDefine('ENOENT') }}};
    HEAPU8.fill(0, buf, buf + {{{ C_STRUCTS.stat.__size__ }}});
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_mode, 'mode', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_nlink, '1', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_size, 'bytes ? bytes.length : 4096', 'i64') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_blksize, '4096', 'i32') }}};
    return 0;
  },

  __syscall_getcwd: function(buf, size) {
    if (size === 0) return -{{{ cDefine('EINVAL') }}};
    if (size < 2) return -{{{ cDefine('ERANGE') }}};
    stringToUTF8('/', buf, size);
    return buf;
  },
#endif
});
