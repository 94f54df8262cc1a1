// Minifies a script of the site with Debian's terser: dead code and whitespace gone, local names
// shortened. Emscripten shortens the glue's names only through Closure Compiler, which Debian
// does not package, so without this step the glue keeps every name of its source. Nothing that
// a strict Content-Security-Policy refuses is added (terser writes no eval or new Function).
//
//     node minify_js.js [--enclose-glue | --module] [--at-most <bytes>] <input> <output>
//
// --enclose-glue: the program's glue, a classic script whose top-level names are the page's
// globals. It is wrapped in a function of its own, given the page's settings (its global Module),
// so that its names can be shortened too and none of them lands in the page's global scope.
// --module: an ES module (a library's JavaScript), whose top-level names are its own.
// --at-most: the build fails when the script, as brotli -q 11 sends it, is larger.
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const terser = require('terser');

function usage() {
  console.error('usage: node minify_js.js [--enclose-glue | --module] [--at-most <bytes>] ' +
    '<input> <output>');
  process.exit(2);
}

async function main() {
  const args = process.argv.slice(2);
  let glue = false;
  let module = false;
  let bound = Infinity;
  while (args.length > 2) {
    const option = args.shift();
    if (option === '--enclose-glue') glue = true;
    else if (option === '--module') module = true;
    else if (option === '--at-most' && /^[0-9]+$/.test(args[0] || '')) bound = Number(args.shift());
    else usage();
  }
  if (args.length !== 2 || (glue && module)) usage();
  const [input, output] = args;
  const source = fs.readFileSync(input, 'utf8');
  const result = await terser.minify(source, {
    // The glue's var Module takes the page's own object, which it is given here.
    enclose: glue ? 'Module:globalThis.Module' : false,
    module,
    compress: {passes: 2},
    mangle: true,
    // Texts as escapes, as in the source: read alike whatever encoding a host names.
    format: {comments: false, ascii_only: true},
  });
  const code = result.code + '\n';
  const sent = zlib.brotliCompressSync(code, {
    params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11},
  }).length;
  if (sent > bound) {
    throw new Error(`${sent} bytes with brotli, more than the ${bound} it may have: what made ` +
      'it grow? (a setting, a library function, a runtime method)');
  }
  const part = output + '.part';
  fs.writeFileSync(part, code);
  fs.renameSync(part, output);
}

main().catch((e) => {
  console.error('minify_js.js: ' + process.argv.slice(2).join(' ') + ': ' + (e && e.message || e));
  process.exit(1);
});
