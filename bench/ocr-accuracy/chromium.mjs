// The web browser client of the reading-accuracy suite: Chromium headless,
// driven through puppeteer-core, draws the plan's lines as a page, and the
// words' boxes come from the page's own layout.
//   node chromium.mjs PLAN OUT_DIR CHROMIUM NPM_DIR
// NPM_DIR is where puppeteer-core was installed (npm install --prefix).
// Prints a line record per drawn line: ID, IMAGE, the line's first and last
// row, the words' columns "x0,x1;...". The smoothing and hinting of a
// condition are the fontconfig settings of its browser, as a desktop sets
// them; a face that is not installed is loaded by the page (@font-face).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const [planFile, outDir, chromium, npmDir] = process.argv.slice(2);
const puppeteer = createRequire(path.join(path.resolve(npmDir), 'package.json'))('puppeteer-core');
const columns = ['id', 'client', 'smooth', 'hint', 'theme', 'fore', 'back', 'band', 'underline', 'group', 'family',
  'file', 'size', 'scale', 'lang', 'words', 'kinds'];
const lines = fs.readFileSync(planFile, 'utf8').split('\n').filter((l) => l && !l.startsWith('#'))
  .map((l) => Object.fromEntries(l.split('\t').map((v, i) => [columns[i], v])))
  .filter((l) => l.client === 'chromium');

// Jobs (one page each) by the browser settings they need.
const byRendering = new Map();
for (const l of lines) {
  const key = `${l.smooth}-${l.hint}`;
  if (!byRendering.has(key)) byRendering.set(key, new Map());
  const jobs = byRendering.get(key);
  const job = l.id.slice(0, l.id.lastIndexOf('-'));
  if (!jobs.has(job)) jobs.set(job, []);
  jobs.get(job).push(l);
}

function fontconfig(smooth, hint) {
  const antialias = smooth === 'none' ? 'false' : 'true';
  const rgba = smooth === 'rgb' ? 'rgb' : 'none';
  const hintEdit = hint === 'full'
    ? '<edit name="hinting" mode="assign"><bool>true</bool></edit>' +
      '<edit name="hintstyle" mode="assign"><const>hintfull</const></edit>'
    : '';
  return `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>${antialias}</bool></edit>
    <edit name="rgba" mode="assign"><const>${rgba}</const></edit>
    ${hintEdit}
  </match>
</fontconfig>
`;
}

const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;');
const fontData = new Map();

function page(jobLines) {
  const first = jobLines[0];
  let face = `"${first.family}"`;
  let fontFace = '';
  if (first.file) {
    if (!fontData.has(first.file)) fontData.set(first.file, fs.readFileSync(first.file).toString('base64'));
    fontFace = `@font-face { font-family: "HoldOut"; src: url(data:font/ttf;base64,${fontData.get(first.file)}); }`;
    face = '"HoldOut"';
  }
  const body = jobLines.map((l, i) => {
    const words = l.words.split(' ').map((w, k) => `<span id="w${i}-${k}">${escape(w)}</span>`).join(' ');
    const text = l.underline === '1' ? `<a href="#">${words}</a>` : words;
    const band = l.band ? `background:${l.band};` : '';
    return `<div id="l${i}" style="${band}padding:0 12px">${text}</div>`;
  }).join('\n');
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><style>
${fontFace}
html, body { margin: 0; background: ${first.back}; }
body { padding: 24px; display: inline-block; }
div { font: ${first.size}px ${face}; color: ${first.fore}; white-space: pre; line-height: normal; }
a { color: ${first.fore}; text-decoration: underline; }
</style></head><body>${body}</body></html>`;
}

const records = [];
for (const [key, jobs] of byRendering) {
  const [smooth, hint] = key.split('-');
  const conf = path.join(outDir, `fontconfig-${key}.conf`);
  fs.writeFileSync(conf, fontconfig(smooth, hint));
  const args = ['--headless=new', '--no-sandbox', '--disable-gpu', '--hide-scrollbars', '--no-first-run',
    '--disable-extensions', '--disable-dev-shm-usage', `--user-data-dir=${path.join(outDir, `profile-${key}-${process.pid}`)}`];
  if (hint === 'full') args.push('--font-render-hinting=full');
  const browser = await puppeteer.launch({
    executablePath: chromium, ignoreDefaultArgs: true, args,
    env: { ...process.env, FONTCONFIG_FILE: conf },
  });
  try {
    const tab = await browser.newPage();
    for (const [job, jobLines] of jobs) {
      const scale = Number(jobLines[0].scale) || 1;
      await tab.setViewport({ width: 1600, height: 400, deviceScaleFactor: scale });
      await tab.setContent(page(jobLines), { waitUntil: 'load' });
      await tab.evaluate(() => document.fonts.ready);
      const boxes = await tab.evaluate((n) => {
        const out = [];
        for (let i = 0; i < n; ++i) {
          const line = document.getElementById(`l${i}`).getBoundingClientRect();
          const words = [];
          for (let k = 0; document.getElementById(`w${i}-${k}`); ++k) {
            const r = document.getElementById(`w${i}-${k}`).getBoundingClientRect();
            words.push([r.left, r.right]);
          }
          out.push({ top: line.top, bottom: line.bottom, words });
        }
        const body = document.body.getBoundingClientRect();
        return { lines: out, width: body.right, height: body.bottom };
      }, jobLines.length);
      const png = path.join(outDir, `${job}.png`);
      await tab.screenshot({
        path: png, clip: { x: 0, y: 0, width: Math.ceil(boxes.width), height: Math.ceil(boxes.height) },
      });
      jobLines.forEach((l, i) => {
        const b = boxes.lines[i];
        const cols = b.words.map(([x0, x1]) => `${Math.round(x0 * scale)},${Math.round(x1 * scale) - 1}`).join(';');
        records.push(`${l.id}\t${png}\t${Math.round(b.top * scale)}\t${Math.round(b.bottom * scale) - 1}\t${cols}`);
      });
    }
  } finally {
    await browser.close();
  }
}
process.stdout.write(records.map((r) => r + '\n').join(''));
