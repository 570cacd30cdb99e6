// Measures the browser build against its budgets and prints the figures:
//   - the page's whole download (every file the page fetches), raw and gzip -9;
//   - how long after the data is in (the page's loading bar excluded) the game draws its first frame
//     (its loading screen) and its first frame of the board (after the loading screen's own bar),
//     and the board frame after the navigation started, over several fresh visits (median, min, max).
//
//   node tests/web/budget.mjs [--page build/web/page] [--runs 7]
//
// A figure tool, not a test: it exits 0 whenever it could measure, and says whether each figure
// is within its budget.
import {
  BUDGET, PHONE, chromiumVersion, formatMB, launchBrowser, median, optionValue, pageFiles, pageRoot,
  startServer, timings, waitForGame,
} from './harness.mjs';

const argv = process.argv.slice(2);
const root = pageRoot(argv);
const runs = Number(optionValue(argv, '--runs', '7'));
if (!Number.isInteger(runs) || runs < 1) {
  console.error('budget: --runs takes a whole number of visits');
  process.exit(2);
}

function verdict(ok) {
  return ok ? 'within budget' : 'OVER BUDGET';
}

function spread(values) {
  const ms = (v) => `${Math.round(v)} ms`;
  return `median ${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))}, ${values.length} visits)`;
}

async function main() {
  const server = await startServer(root);
  const browser = await launchBrowser();
  const fetched = new Set();
  const afterData = [];
  const firstFrame = [];
  const afterStart = [];
  try {
    for (let run = 0; run < runs; run++) {
      // A fresh profile each time: nothing cached, no saved data (a first visit).
      const context = await browser.newContext({ ...PHONE, locale: 'en-US' });
      const page = await context.newPage();
      page.on('response', (r) => fetched.add(decodeURIComponent(new URL(r.url()).pathname.slice(1)) || 'index.html'));
      await page.goto(server.url);
      await waitForGame(page);
      const t = await timings(page);
      if (!(t.firstGameFrame > 0 && t.dataLoaded > 0)) throw new Error(`the page gave no timings: ${JSON.stringify(t)}`);
      afterData.push(t.firstGameFrame - t.dataLoaded);
      firstFrame.push(t.firstFrame - t.dataLoaded);
      afterStart.push(t.firstGameFrame);
      await context.close();
    }
  } finally {
    await browser.close();
    await server.stop();
  }

  const files = pageFiles(root).filter((f) => fetched.has(f.name));
  const raw = files.reduce((n, f) => n + f.raw, 0);
  const gzip = files.reduce((n, f) => n + f.gzip, 0);
  console.log(`budget: ${chromiumVersion()}, phone screen ${PHONE.viewport.width}x${PHONE.viewport.height}, page ${root}`);
  for (const f of files) console.log(`budget:   ${f.name.padEnd(22)} ${formatMB(f.raw).padStart(10)} raw ${formatMB(f.gzip).padStart(10)} gzip`);
  console.log(`budget: download ${formatMB(raw)} raw (${raw} bytes) of ${formatMB(BUDGET.rawBytes)}: ${verdict(raw <= BUDGET.rawBytes)}`);
  console.log(`budget: download ${formatMB(gzip)} gzip (${gzip} bytes) of ${formatMB(BUDGET.gzipBytes)}: ${verdict(gzip <= BUDGET.gzipBytes)}`);
  // The game's first frame is its loading screen, whose own bar fills for two seconds while the
  // pictures load; the budget holds the first frame, the board's frame is given beside it.
  const m = median(firstFrame);
  console.log(`budget: the game's first frame after the data is in: ${spread(firstFrame)} of ${BUDGET.firstGameFrameMs} ms: ${verdict(m <= BUDGET.firstGameFrameMs)}`);
  console.log(`budget: the board's first frame after the data is in (the game's loading bar included): ${spread(afterData)}`);
  console.log(`budget: first game frame after the navigation started (download on localhost included): ${spread(afterStart)}`);
}

main().catch((err) => {
  console.error(`budget: could not measure: ${err.stack}`);
  process.exit(1);
});
