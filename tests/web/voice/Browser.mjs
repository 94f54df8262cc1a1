// The voice and site tests' browser helpers: the static server and the headless chromium that
// every browser test shares (../lib/Page.mjs), and chromium in a profile of its own on disk.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';

export {serve, launch} from '../lib/Page.mjs';

// Through require, which also searches NODE_PATH, wherever the test driver's node_modules is.
const {chromium} = createRequire(import.meta.url)('playwright-core');

// Chromium with the shared flags in a profile on disk, as a user's is (Chromium installs no app
// from an incognito window, which Playwright's contexts are); the folder goes with the context.
export async function launchProfile() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lintuvo-profile-'));
  const context = await chromium.launchPersistentContext(folder, {
    executablePath: process.env.CHROMIUM ||
      execFileSync('sh', ['-c', 'command -v chromium']).toString().trim(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const close = context.close.bind(context);
  // Chromium may still be writing the profile as it goes.
  context.close = async () => {
    await close();
    fs.rmSync(folder, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
  };
  return context;
}
