// Debian's own Apache serving a folder as a plain Debian host does: the stock mime, negotiation,
// setenvif and deflate (with filter) settings from /etc/apache2/mods-available, mod_headers and
// mod_rewrite, Options FollowSymLinks MultiViews and AllowOverride FileInfo for the folder, so
// that the folder's own .htaccess meets what it meets there. Started in the foreground with a
// configuration, logs and a self-signed certificate of its own in a scratch folder, on 127.0.0.1:
// plain HTTP on one port and HTTPS on another.
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';
import {spawn, execFileSync} from 'node:child_process';
import {endLeftovers} from '../engines/Engines.mjs';

const kApache = '/usr/sbin/apache2';
const kModules = '/etc/apache2/mods-available';
// The host name the certificate is for; a browser is pointed at 127.0.0.1 under it.
export const kHostName = 'lintuvo.test';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A key and a self-signed certificate for kHostName in `folder`; resolves to their files and
// the base64 SHA-256 of the certificate's public key, which Chromium can be told to trust.
function makeCertificate(folder) {
  const key = path.join(folder, 'site.key');
  const certificate = path.join(folder, 'site.crt');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
    '-subj', `/CN=${kHostName}`, '-addext', `subjectAltName=DNS:${kHostName}`,
    '-addext', 'basicConstraints=critical,CA:FALSE',
    '-keyout', key, '-out', certificate], {stdio: ['ignore', 'ignore', 'pipe']});
  const spki = new crypto.X509Certificate(fs.readFileSync(certificate)).publicKey
    .export({type: 'spki', format: 'der'});
  return {key, certificate, spki: crypto.createHash('sha256').update(spki).digest('base64')};
}

function configuration({folder, scratch, httpPort, httpsPort, tls}) {
  const stock = ['mpm_event', 'authz_core', 'dir', 'filter', 'mime', 'negotiation', 'setenvif',
    'deflate', 'headers', 'rewrite', 'ssl', 'socache_shmcb'].flatMap((name) =>
    ['load', 'conf'].map((kind) => path.join(kModules, `${name}.${kind}`)))
    // ssl.conf wants the paths of Debian's own service (its session cache): the key and
    // certificate below are all a site needs.
    .filter((file) => fs.existsSync(file) && !file.endsWith('ssl.conf'));
  // Run as root (as in a container), Apache serves as www-data, as on Debian.
  const user = process.getuid() === 0 ? 'User www-data\nGroup www-data\n' : '';
  return `ServerRoot "${scratch}"
ServerName ${kHostName}
DefaultRuntimeDir "${scratch}"
PidFile "${scratch}/apache2.pid"
ErrorLog "${scratch}/error.log"
LogLevel warn
${user}${stock.map((file) => `Include "${file}"`).join('\n')}
LogFormat "%r|%>s|%{Content-Type}o|%{Content-Encoding}o" site
CustomLog "${scratch}/access.log" site
Listen 127.0.0.1:${httpPort}
Listen 127.0.0.1:${httpsPort}
DocumentRoot "${folder}"
<Directory />
  Options FollowSymLinks
  AllowOverride None
  Require all denied
</Directory>
<Directory "${folder}">
  Options FollowSymLinks MultiViews
  AllowOverride FileInfo
  Require all granted
</Directory>
AccessFileName .htaccess
<FilesMatch "^\\.ht">
  Require all denied
</FilesMatch>
<VirtualHost 127.0.0.1:${httpsPort}>
  ServerName ${kHostName}
  SSLEngine on
  SSLCertificateFile "${tls.certificate}"
  SSLCertificateKeyFile "${tls.key}"
</VirtualHost>
`;
}

async function answers(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.destroy();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });
}

// Apache serving `folder` (which the server's user must be able to read); resolves to
// {http, https (the site's addresses at kHostName), port, tlsPort, spki, log(), close()}.
// log() gives the access log's lines as {method, path, status, type, encoding}.
export async function startApache(folder) {
  if (!fs.existsSync(kApache)) {
    throw new Error(`FAILED: ${kApache} is missing (scripts/install-deps test web installs apache2)`);
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-apache-'));
  fs.chmodSync(scratch, 0o755);
  const remove = () => fs.rmSync(scratch, {recursive: true, force: true});
  try {
    const tls = makeCertificate(scratch);
    // Another test may take a port between our look and Apache's bind: try again then.
    for (let attempt = 0; ; ++attempt) {
      const httpPort = await freePort();
      const httpsPort = await freePort();
      const file = path.join(scratch, 'apache2.conf');
      fs.writeFileSync(file, configuration({folder, scratch, httpPort, httpsPort, tls}));
      fs.writeFileSync(path.join(scratch, 'error.log'), '');
      const child = spawn(kApache, ['-f', file, '-DFOREGROUND'], {stdio: ['ignore', 'ignore', 'pipe']});
      let stderr = '';
      child.stderr.on('data', (chunk) => { stderr += chunk; });
      const ended = new Promise((done) => child.once('exit', done));
      // On SIGTERM Apache ends its children, then itself; however the test ends.
      process.on('exit', () => child.kill('SIGTERM'));
      const stop = async () => {
        child.kill('SIGTERM');
        await ended;
        endLeftovers(scratch);
      };
      let ready = false;
      for (let i = 0; i < 600 && child.exitCode === null && !ready; ++i) {
        ready = (await answers(httpPort)) && (await answers(httpsPort));
        if (!ready) await sleep(100);
      }
      const errors = () => stderr + fs.readFileSync(path.join(scratch, 'error.log'), 'utf8');
      if (!ready) {
        await stop();
        if (attempt < 3 && /could not bind|Address already in use/.test(errors())) continue;
        throw new Error(`FAILED: apache2 did not start:\n${errors()}`);
      }
      let closed = false;
      return {
        http: `http://${kHostName}:${httpPort}/`,
        https: `https://${kHostName}:${httpsPort}/`,
        port: httpPort,
        tlsPort: httpsPort,
        spki: tls.spki,
        errors,
        log: () => fs.readFileSync(path.join(scratch, 'access.log'), 'utf8').split('\n')
          .filter((line) => line).map((line) => {
            const [request, status, type, encoding] = line.split('|');
            const [method, where] = request.split(' ');
            const given = (value) => (value === '-' ? undefined : value);
            return {method, path: where, status: Number(status), type: given(type), encoding: given(encoding)};
          }),
        async close() {
          if (closed) return;
          closed = true;
          try {
            await stop();
          } finally {
            remove();
          }
        },
      };
    }
  } catch (e) {
    remove();
    throw e;
  }
}
