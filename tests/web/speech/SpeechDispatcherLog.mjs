// What speech-dispatcher was asked to say, read from its log at level 5, which holds each piece
// of data a client sends as `N:DATA:|<bytes>| (<length>)`, N the client's connection: the
// protocol's lines, CRLF-ended. A text follows a "SPEAK" line and ends at a line of a single
// dot (a line of the text that starts with a dot has it doubled); the voice is the client's last
// "SET SELF SYNTHESIS_VOICE".
import fs from 'node:fs';

// Every text, [{voice, text}], in the order they came; voice null when none was set.
export function spokenTexts(file) {
  const log = fs.readFileSync(file, 'utf8');
  const voices = new Map();
  const texts = new Map(); // connection -> the lines of the text being received
  const spoken = [];
  for (const [, connection, data] of log.matchAll(/(\d+):DATA:\|([\s\S]*?)\r\n\| \(\d+\)\n/g)) {
    for (const line of data.split('\r\n')) {
      const lines = texts.get(connection);
      if (lines) {
        if (line === '.') {
          spoken.push({voice: voices.get(connection) ?? null, text: lines.join('\n')});
          texts.delete(connection);
        } else {
          lines.push(line.startsWith('..') ? line.slice(1) : line);
        }
        continue;
      }
      const voice = /^SET SELF SYNTHESIS_VOICE (.*)$/i.exec(line);
      if (voice) voices.set(connection, voice[1]);
      else if (/^SPEAK$/i.test(line)) texts.set(connection, []);
    }
  }
  return spoken;
}
