// A desktop's sound for one test: PulseAudio with a null sink as its only output, and a
// user-level speech-dispatcher with espeak-ng playing into it, both in a scratch folder of the
// test's own (HOME, XDG_RUNTIME_DIR, the sockets, the configuration), so runs side by side never
// meet. The daemons die with the test's process even when it is killed (setpriv --pdeathsig).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawn, execFileSync} from 'node:child_process';
import {endLeftovers} from '../engines/Engines.mjs';

// Each program the test needs, or the reason it cannot run: nothing is skipped silently.
function program(name) {
  for (const dir of ['/usr/bin', '/usr/sbin', '/bin']) {
    const file = path.join(dir, name);
    if (fs.existsSync(file)) return file;
  }
  throw new Error(`${name} is missing (scripts/install-deps test installs it)`);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Waits for `ready()` to be true, for up to `seconds`.
async function until(ready, seconds, what) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
    if (await ready()) return;
  }
  throw new Error(`timed out waiting for ${what}`);
}

function daemon(file, args, env, log) {
  const out = fs.openSync(log, 'a');
  const child = spawn(program('setpriv'), ['--pdeathsig', 'KILL', '--', file, ...args],
    {env, stdio: ['ignore', out, out]});
  fs.closeSync(out);
  child.exited = new Promise((done) => child.on('exit', done));
  return child;
}

async function stop(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const killed = await Promise.race([child.exited.then(() => true), sleep(5000).then(() => false)]);
  if (!killed) {
    child.kill('SIGKILL');
    await child.exited;
  }
}

// Starts both; resolves to {env, folder, speechLog, record, close}. `env` is what a browser needs
// to speak through them; `speechLog` is speech-dispatcher's log, which holds every command its
// clients send (the voice set, each text); record() starts capturing the sink's sound and
// resolves to a function that stops the capture and resolves to the raw file (`kFormat`).
export const kFormat = {rate: 16000, channels: 1, bits: 16};

export async function startSound() {
  const pulseaudio = program('pulseaudio');
  const speechd = program('speech-dispatcher');
  const parec = program('parec');
  const pactl = program('pactl');
  // What measures the sound and reads what was said, wanted before anything starts.
  program('sox');
  program('espeak-ng');
  if (!fs.existsSync('/usr/lib/speech-dispatcher-modules/sd_espeak-ng')) {
    throw new Error('speech-dispatcher-espeak-ng is missing (scripts/install-deps test installs it)');
  }

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-sound-'));
  const home = path.join(folder, 'home');
  const runtime = path.join(folder, 'run');
  // The user's configuration, where a daemon a client spawns would read it too, and refuse.
  const config = path.join(home, '.config', 'speech-dispatcher');
  for (const dir of [home, runtime, path.join(config, 'modules'), path.join(folder, 'log')]) {
    fs.mkdirSync(dir, {recursive: true, mode: 0o700});
  }
  const pulseSocket = path.join(runtime, 'pulse', 'native');
  const speechSocket = path.join(runtime, 'speech-dispatcher', 'speechd.sock');
  fs.mkdirSync(path.dirname(pulseSocket), {mode: 0o700});
  fs.mkdirSync(path.dirname(speechSocket), {mode: 0o700});
  // Only the espeak-ng module, playing through PulseAudio; no second daemon spawned by a client.
  // At log level 5 the log holds every line a client sends.
  fs.writeFileSync(path.join(config, 'speechd.conf'), [
    'LogLevel 5', `LogDir "${path.join(folder, 'log')}"`, 'AudioOutputMethod "pulse"',
    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"', 'DefaultModule espeak-ng',
    'DisableAutoSpawn', ''].join('\n'));
  fs.writeFileSync(path.join(config, 'modules', 'espeak-ng.conf'), '');

  const env = {
    ...process.env, HOME: home, XDG_RUNTIME_DIR: runtime,
    XDG_CONFIG_HOME: path.join(home, '.config'), XDG_CACHE_HOME: path.join(home, '.cache'),
    PULSE_SERVER: `unix:${pulseSocket}`, PULSE_RUNTIME_PATH: path.dirname(pulseSocket),
    SPEECHD_ADDRESS: `unix_socket:${speechSocket}`,
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const children = [];
  let capture = null;
  const close = async () => {
    await stop(capture);
    for (const child of children.reverse()) await stop(child);
    try {
      endLeftovers(folder); // the espeak-ng module, or a daemon a client spawned
    } finally {
      fs.rmSync(folder, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
    }
  };
  try {
    children.push(daemon(pulseaudio, ['-n', '--daemonize=no', '--exit-idle-time=-1',
      '--use-pid-file=no', '--log-target=stderr', '--disable-shm=yes',
      '-L', `module-native-protocol-unix socket=${pulseSocket} auth-anonymous=1`,
      '-L', 'module-null-sink sink_name=lintuvo rate=16000 channels=1'],
    env, path.join(folder, 'log', 'pulseaudio.log')));
    await until(() => {
      try {
        return execFileSync(pactl, ['list', 'short', 'sinks'], {env, encoding: 'utf8', stdio: 'pipe'})
          .includes('lintuvo');
      } catch (e) {
        return false;
      }
    }, 60, 'PulseAudio');
    execFileSync(pactl, ['set-default-sink', 'lintuvo'], {env});
    children.push(daemon(speechd, ['-s', '-t', '0', '-C', config, '-c', 'unix_socket',
      '-S', speechSocket], env, path.join(folder, 'log', 'speech-dispatcher.log')));
    await until(() => fs.existsSync(speechSocket), 60, 'speech-dispatcher');
  } catch (e) {
    const logs = ['pulseaudio.log', 'speech-dispatcher.log'].map((name) => {
      const file = path.join(folder, 'log', name);
      return fs.existsSync(file) ? `${name}:\n${fs.readFileSync(file, 'utf8')}` : '';
    });
    await close();
    throw new Error(`${e.message}\n${logs.join('\n')}`);
  }

  async function record() {
    const file = path.join(folder, `capture-${Date.now()}.raw`);
    const out = fs.openSync(file, 'w');
    capture = spawn(program('setpriv'), ['--pdeathsig', 'KILL', '--', parec,
      '-d', 'lintuvo.monitor', '--raw', '--format=s16le', `--rate=${kFormat.rate}`,
      `--channels=${kFormat.channels}`, '--latency-msec=50'],
    {env, stdio: ['ignore', out, 'inherit']});
    fs.closeSync(out);
    capture.exited = new Promise((done) => capture.on('exit', done));
    // Recording once the first samples are written (a null sink's monitor sends silence too).
    await until(() => fs.statSync(file).size > 0, 60, 'parec to record');
    return async () => {
      await stop(capture);
      capture = null;
      return file;
    };
  }

  return {env, folder, speechLog: path.join(folder, 'log', 'speech-dispatcher.log'), record, close};
}
