// The page's global scope once the program runs, in both drivers' engines: the page's scripts
// add only names of their own (Module, lintuvo...), never the program's glue's names (its
// runtime, file system and heap), which other scripts of a page could take or overwrite.
import {kEngines, launchEngine, openSite} from './engines/Engines.mjs';
import {serve, kSite, check, runAndReport} from './lib/Page.mjs';

const kOwn = /^(Module|k?[Ll]intuvo[A-Za-z0-9]*)$/;

const server = await serve({'/': kSite});
await runAndReport(async () => {
  for (const name of kEngines) {
    const engine = await launchEngine(name);
    try {
      const page = await openSite(engine, server.url, {
        init: () => { globalThis.lintuvoGlobalsBefore = Object.getOwnPropertyNames(globalThis); },
      });
      const added = await page.evaluate(() => {
        const before = new Set(globalThis.lintuvoGlobalsBefore);
        return Object.getOwnPropertyNames(globalThis).filter((n) => !before.has(n));
      });
      check(added.includes('Module') && added.some((n) => n.startsWith('lintuvo')),
        `${name}: the page's own names are there (${added.join(' ')})`);
      const foreign = added.filter((n) => !kOwn.test(n));
      check(foreign.length === 0, `${name}: no other global (${foreign.slice(0, 20).join(' ')}` +
        `${foreign.length > 20 ? ` and ${foreign.length - 20} more` : ''})`);
      await page.close();
    } finally {
      await engine.close();
    }
  }
}, () => server.close());
