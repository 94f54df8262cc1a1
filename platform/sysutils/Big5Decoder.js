// The browser's own big5 decoder, for the hanzi of code page 950 that the web build does not
// build in (linked with --js-library). Where the browser has no TextDecoder or no big5 label,
// those hanzi are not representable: never a wrong character.
mergeInto(LibraryManager.library, {
  $LintuvoBig5: {
    decoder: undefined,
    // Made once; null where the browser cannot make it.
    get: function() {
      if (LintuvoBig5.decoder === undefined) {
        try {
          LintuvoBig5.decoder = new TextDecoder('big5', {'fatal': true});
        } catch (e) {
          LintuvoBig5.decoder = null;
        }
      }
      return LintuvoBig5.decoder;
    },
  },

  // Reads `count` two-byte codes at `codes` into `characters`, a UTF-16 unit each, 0 for a code
  // that is not one character of the basic plane; 0 when there is no decoder. All in one call
  // when every code is such a character, else code by code.
  lintuvo_big5_decode__deps: ['$LintuvoBig5'],
  lintuvo_big5_decode: function(codes, count, characters) {
    var decoder = LintuvoBig5.get();
    if (!decoder) return 0;
    var bytes = HEAPU8.slice(codes, codes + 2 * count);
    var read = new Uint16Array(count);
    var text = null;
    try {
      text = decoder.decode(bytes);
    } catch (e) {
      // a code the decoder refuses: each alone below
    }
    for (var i = 0; i < count; ++i) {
      if (text !== null && text.length === count) {
        read[i] = text.charCodeAt(i);
        continue;
      }
      try {
        var one = decoder.decode(bytes.subarray(2 * i, 2 * i + 2));
        read[i] = one.length === 1 ? one.charCodeAt(0) : 0;
      } catch (e) {
        read[i] = 0;
      }
    }
    HEAPU16.set(read, characters >> 1);
    return 1;
  },
});
