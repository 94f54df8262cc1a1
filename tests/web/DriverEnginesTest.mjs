// The browser drivers pinned by package-lock.json, and every package they bring, run on the node
// of the oldest Debian release the suite supports: each one's `engines` admits Debian 12's node.
// A machine with a newer node would not notice a driver that dropped it (npm ci only warns).
import fs from 'node:fs';
import {createRequire} from 'node:module';
import {check, runAndReport} from './lib/Page.mjs';

// Through require, which searches NODE_PATH: the drivers' own tree has semver.
const semver = createRequire(import.meta.url)('semver');

const kDebian12Node = '18.20.4';

await runAndReport(() => {
  const lock = JSON.parse(fs.readFileSync(new URL('package-lock.json', import.meta.url), 'utf8'));
  const packages = Object.entries(lock.packages).filter(([name]) => name !== '');
  for (const driver of ['playwright-core', 'puppeteer-core']) {
    check(lock.packages[`node_modules/${driver}`]?.engines?.node !== undefined,
      `the lockfile pins ${driver} with the node it needs`);
  }
  const refused = packages.filter(([, p]) => p.engines?.node !== undefined &&
    !semver.satisfies(kDebian12Node, p.engines.node))
    .map(([name, p]) => `${name.replace(/^node_modules\//, '')}@${p.version} (node ${p.engines.node})`);
  check(refused.length === 0,
    `all ${packages.length} packages run on node ${kDebian12Node}` +
    (refused.length ? `; not: ${refused.join(', ')}` : ''));
});
