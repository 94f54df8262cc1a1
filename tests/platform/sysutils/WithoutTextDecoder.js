// Before anything else runs: no TextDecoder at all, as in an engine that lacks it.
delete globalThis.TextDecoder;
