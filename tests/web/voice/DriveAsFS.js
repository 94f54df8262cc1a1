// The speech host without a file system: drive C's file calls (Drive.js), where the test reads
// and writes the host's files through Module.FS.
Module['FS'] = LintuvoDrive.fs();
