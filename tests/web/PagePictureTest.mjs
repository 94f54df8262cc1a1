// The page's window against the Qt window's pixels (docs/lintuvo.png, which scripts/screenshot
// takes of the Linux program counting up four ticks), at 1x and at 2x: every pixel away from
// glyph edges and the boxes' frames is the same colour, and the text stands where Qt draws it.
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {run, kSite, kFixtures, check, equal} from './lib/Page.mjs';
import {kInterval, panel, settle, kCountUp} from './lib/Program.mjs';

const kReference = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../docs/lintuvo.png');
// Pixels this near (in 1x pixels) to ink in either picture are glyph edges, which may differ.
const kGlyphEdge = 3;
// The edit boxes' frames: Qt's style draws its own (rounded), the page the classic sunken edge.
const kBoxes = [[112, 350, 45, 27], [728, 350, 45, 27]];
const kFrame = 3;
// Where text is drawn: the number, the three panels, the two captions and the boxes' digits.
const kTextAreas = {
  number: [0, 0, 792, 350], count: [0, 381, 264, 169], pause: [264, 381, 264, 169],
  countDown: [528, 381, 264, 169], startCaption: [28, 352, 84, 23], stepCaption: [644, 352, 84, 23],
};

// Compares two PNGs of the same size (the second drawn at `scale` times the first's pixels) in
// a page's canvases; returns the pixels that differ outside the allowed zones, and each text
// area's ink box in both.
async function compare(page, qtPng, webPng, scale) {
  return page.evaluate(async ({qt, web, scale, glyphEdge, boxes, frame, areas}) => {
    async function pixels(base64, s) {
      // The reference carries gamma and chromaticity chunks: its bytes are taken as they are.
      // Decoded here: the site's policy lets the page fetch nothing but its own files.
      const blob = new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], {type: 'image/png'});
      const image = await createImageBitmap(blob, {colorSpaceConversion: 'none'});
      const canvas = new OffscreenCanvas(792 * s, 550 * s);
      const context = canvas.getContext('2d');
      context.imageSmoothingEnabled = false;
      context.drawImage(image, 0, 0, 792 * s, 550 * s);
      return context.getImageData(0, 0, 792 * s, 550 * s).data;
    }
    const w = 792 * scale;
    const h = 550 * scale;
    const a = await pixels(qt, scale); // Qt's 1x picture, each pixel made scale x scale
    const b = await pixels(web, scale);
    const dark = (d, i) => d[i] + d[i + 1] + d[i + 2] < 3 * 160;
    // Distance to the nearest ink of either picture, in device pixels, by two passes.
    const far = new Float32Array(w * h).fill(1e9);
    for (let i = 0; i < w * h; ++i) if (dark(a, 4 * i) || dark(b, 4 * i)) far[i] = 0;
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const i = y * w + x;
        if (x > 0) far[i] = Math.min(far[i], far[i - 1] + 1);
        if (y > 0) far[i] = Math.min(far[i], far[i - w] + 1);
      }
    }
    for (let y = h - 1; y >= 0; --y) {
      for (let x = w - 1; x >= 0; --x) {
        const i = y * w + x;
        if (x < w - 1) far[i] = Math.min(far[i], far[i + 1] + 1);
        if (y < h - 1) far[i] = Math.min(far[i], far[i + w] + 1);
      }
    }
    const inFrame = (x, y) => boxes.some(([l, t, bw, bh]) => {
      const X = x / scale;
      const Y = y / scale;
      const inside = X >= l - frame && X < l + bw + frame && Y >= t - frame && Y < t + bh + frame;
      const core = X >= l + frame && X < l + bw - frame && Y >= t + frame && Y < t + bh - frame;
      return inside && !core;
    });
    let compared = 0;
    const differing = [];
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const i = y * w + x;
        if (far[i] <= glyphEdge * scale || inFrame(x, y)) continue;
        ++compared;
        const k = 4 * i;
        if (a[k] !== b[k] || a[k + 1] !== b[k + 1] || a[k + 2] !== b[k + 2]) {
          if (differing.length < 20) {
            differing.push(`(${x},${y}) qt ${a[k]},${a[k + 1]},${a[k + 2]} page ${b[k]},${b[k + 1]},${b[k + 2]}`);
          }
          differing.count = (differing.count || 0) + 1;
        }
      }
    }
    const ink = {};
    for (const [name, [l, t, aw, ah]] of Object.entries(areas)) {
      const box = (d) => {
        let x0 = 1e9;
        let y0 = 1e9;
        let x1 = -1;
        let y1 = -1;
        for (let y = t * scale; y < (t + ah) * scale; ++y) {
          for (let x = l * scale; x < (l + aw) * scale; ++x) {
            if (!dark(d, 4 * (y * w + x))) continue;
            x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
          }
        }
        return [x0, y0, x1 + 1, y1 + 1].map((v) => v / scale);
      };
      ink[name] = {qt: box(a), page: box(b)};
    }
    return {compared, differing: differing.count || 0, samples: differing, ink};
  }, {qt: qtPng.toString('base64'), web: webPng.toString('base64'), scale, glyphEdge: kGlyphEdge,
    boxes: kBoxes, frame: kFrame, areas: kTextAreas});
}

// How many pixels of a PNG are between ink and every background colour of the window (whose
// darkest channel is 170): the anti-aliased edges, which an enlarged picture has many more of.
async function edgePixels(page, png) {
  return page.evaluate(async ([a, b]) => {
    async function pixels(base64) {
      // Decoded here: the site's policy lets the page fetch nothing but its own files.
      const blob = new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], {type: 'image/png'});
      const image = await createImageBitmap(blob, {colorSpaceConversion: 'none'});
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height).data;
    }
    const x = await pixels(a);
    let count = 0;
    for (let i = 0; i < x.length; i += 4) {
      const darkest = Math.min(x[i], x[i + 1], x[i + 2]);
      if (darkest > 40 && darkest < 150) ++count;
    }
    return count;
  }, [png.toString('base64')]);
}

await run(async ({server, browser}) => {
  const reference = fs.readFileSync(kReference);
  const rows = [];
  const shots = {};
  // 1x; 2x device pixels; and the page's own scaling of the box to a window twice its size,
  // which must be as crisp as drawing at 2x.
  const cases = [{name: '1x', scale: 1, zoom: 1}, {name: '2x', scale: 2, zoom: 1},
    {name: 'box scaled 2x', scale: 2, zoom: 2}];
  for (const {name, scale, zoom} of cases) {
    // Room below the box for the way to the licence (44 px high), which the box keeps clear of.
    const context = await browser.newContext({
      viewport: {width: 792 * zoom, height: 550 * zoom + 44}, deviceScaleFactor: scale / zoom});
    const page = await context.newPage();
    await page.clock.install();
    await page.addInitScript((url) => {
      globalThis.lintuvoLibraryFiles = {'/c/going32/govcapi.dll': url};
    }, server.url + 'fixtures/logging/govcapi.dll');
    await page.goto(server.url);
    await page.waitForSelector('.lintuvo-form.lintuvo-running:not([hidden])', {timeout: 60000});
    await page.evaluate(() => document.fonts.ready);
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    // As the reference was taken: counting up, four ticks on.
    await panel(page, kCountUp).click();
    await page.mouse.move(0, 0);
    await page.clock.runFor(4 * kInterval);
    await settle(page);
    const shot = await page.screenshot({animations: 'disabled', caret: 'hide',
      clip: {x: 0, y: 0, width: 792 * zoom, height: 550 * zoom}});
    if (process.env.LINTUVO_PICTURES) {
      fs.writeFileSync(path.join(process.env.LINTUVO_PICTURES, `page-${name}.png`), shot);
    }
    shots[name] = shot;
    if (name === 'box scaled 2x') {
      // Scaled by the page, the window is drawn anew at the bigger size, not enlarged: it is
      // the 2x picture, but for the odd edge pixel.
      const drawn = await edgePixels(page, shots['2x']);
      const scaled = await edgePixels(page, shot);
      rows.push({case: name, 'edge pixels': scaled, 'edge pixels at 2x': drawn});
      check(scaled < 1.25 * drawn, `${name}: as crisp as drawn at 2x (${scaled} edge pixels, ${drawn} at 2x)`);
    }
    const result = await compare(page, reference, shot, scale);
    rows.push({case: name, compared: result.compared, differing: result.differing});
    equal(result.samples, [], `${name}: every pixel away from glyph edges and box frames ` +
      `(${result.compared} of them) as Qt draws it`);
    for (const [area, {qt, page: web}] of Object.entries(result.ink)) {
      const off = Math.max(...qt.map((v, i) => Math.abs(v - web[i])));
      rows.push({case: name, area, qt: qt.join(','), page: web.join(','), off});
      check(off <= 3, `${name}: the ${area} text within 3 px of where Qt draws it (${off})`);
    }
    await context.close();
  }
  console.table(rows);
}, {'/': kSite, '/fixtures/': kFixtures});
