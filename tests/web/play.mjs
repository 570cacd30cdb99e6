// Plays the browser build the way a phone player does: a fresh player opens the page in Debian's
// Chromium (portrait phone screen, touch), watches the loading bar, plays the guided level by
// touch, goes on to level 1 and makes a few moves, reloads the page and must find the same level,
// score, tray and board again (the data folder kept in IndexedDB). Also holds the page's download
// to its size budget, and takes a picture of each step.
//
//   node tests/web/play.mjs [--page build/web/page] [--shots DIR] [--lang zh_CN]
//
// --lang plays in another language (the browser's and the page's), its pictures named web-zh_CN-*.png.
//
// Exits 0 when every step worked, 1 with the step that did not.
import fs from 'node:fs';
import path from 'node:path';
import {
  BUDGET, PHONE, REPO, chromiumVersion, dump, formatMB, launchBrowser, log, openTiles,
  optionValue, pageFiles, pageRoot, startServer, tapRect, tileCount, timings, waitFor, waitForGame,
} from './harness.mjs';

const argv = process.argv.slice(2);
const root = pageRoot(argv);
const shots = path.resolve(optionValue(argv, '--shots', process.env.PV_WEB_SHOTS || path.join(REPO, 'build/web-test')));
fs.mkdirSync(shots, { recursive: true });
const lang = optionValue(argv, '--lang', null);
const shotPrefix = lang ? `web-${lang}-` : 'web-';

class StepFailed extends Error {}
function check(condition, message) {
  if (!condition) throw new StepFailed(message);
}

// What a tap can change: the board, the tray, the score, the windows and advertisements.
function state(d) {
  return JSON.stringify({
    scene: d.scene, state: d.state, level: d.level, score: d.score, tray: d.tray, windows: d.windows,
    ad: d.ads && d.ads.showing, buttons: d.buttons,
    board: (d.board || []).map((layer) => layer.map((t) => [t.x, t.y, t.value, t.state, t.cover, t.open])),
  });
}

// Waits until the game has stopped moving (the same state for 0.7 s) and returns its dump.
async function settle(page, timeoutMs = 20000) {
  const started = Date.now();
  let last = null;
  let since = Date.now();
  for (;;) {
    const d = await dump(page);
    const now = state(d);
    if (now !== last) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= 700) {
      return d;
    }
    check(Date.now() - started < timeoutMs, `the game did not come to rest within ${timeoutMs} ms`);
    await page.waitForTimeout(100);
  }
}

async function shot(page, name) {
  const file = path.join(shots, name.replace(/^web-/, shotPrefix));
  await page.screenshot({ path: file });
  log(`picture ${path.relative(process.cwd(), file)}`);
}

async function tapTile(page, tile) {
  check(tile.screen && tile.screen.w > 0, `tile ${tile.value} at ${tile.x},${tile.y} has no screen rectangle`);
  await tapRect(page, tile.screen);
}

async function tapButton(page, d, button) {
  const rect = d.buttonRects && d.buttonRects[button];
  check(rect, `button ${button} has no screen rectangle in the dump`);
  await tapRect(page, rect);
}

// Waits for a button to be tappable (in the dump's buttons) and taps it.
async function tapWhenThere(page, button, timeoutMs = 15000) {
  const d = await waitFor(page, button, (b) => {
    const s = window.plumvale.dump();
    return s.buttons.includes(b) ? s : null;
  }, button, timeoutMs);
  await tapButton(page, d, button);
}

// Closes whatever covers the board after a level: the advertisement between levels, then any
// window that opened over the board (with its own close button).
async function clearOverlays(page) {
  for (let round = 0; round < 6; round++) {
    const d = await settle(page);
    if (d.ads && d.ads.showing) {
      await tapWhenThere(page, 'HouseAd/Close');
      continue;
    }
    if (d.windows.length === 0) return d;
    // A window's buttons sit under the window's own node, named like the window's prefab.
    const name = d.windows[0].split('/').pop();
    const close = d.buttons.find((b) => b.split('/').includes(name) && /Close/i.test(b.split('/').pop()));
    check(close, `window ${d.windows[0]} is open and has no close button among ${JSON.stringify(d.buttons)}`);
    log(`closing ${d.windows[0]}`);
    await tapButton(page, d, close);
  }
  throw new StepFailed('windows kept opening over the board');
}

// The move a player would make: a tile that merges with one in the tray, else the first open one.
function chooseTile(d) {
  const open = openTiles(d);
  return open.find((t) => d.tray.includes(t.value)) || open[0];
}

async function main() {
  const files = pageFiles(root);
  log(`page ${root}: ${files.map((f) => f.name).join(', ')}`);
  log(`browser: ${chromiumVersion()}`);
  const server = await startServer(root);
  const browser = await launchBrowser();
  const problems = [];
  try {
    const context = await browser.newContext({ ...PHONE, locale: lang ? lang.replace('_', '-') : 'en-US' });
    const page = await context.newPage();
    page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
    page.on('console', (m) => {
      if (m.type() === 'error' && !m.location().url.endsWith('/favicon.ico')) problems.push(`console error: ${m.text()} (${m.location().url})`);
    });
    const fetched = new Set();
    page.on('response', (r) => {
      const name = decodeURIComponent(new URL(r.url()).pathname.slice(1)) || 'index.html';
      // The browser asks for a site icon on its own; the page does not need one.
      if (name === 'favicon.ico') return;
      if (r.status() !== 200 && r.status() !== 304) problems.push(`${name} answered ${r.status()}`);
      fetched.add(name);
    });

    // 1. A first visit on a slow line, so that the loading bar shows while the data downloads.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 40, downloadThroughput: 2 * 1024 * 1024, uploadThroughput: 512 * 1024,
    });
    await page.goto(lang ? `${server.url}?lang=${encodeURIComponent(lang)}` : server.url);
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    check(isolated, 'the page is not cross-origin isolated (COOP/COEP headers missing): the game gets no threads');
    await waitFor(page, 'the loading bar part-way', () => {
      const box = document.getElementById('loading');
      const bar = box && box.querySelector('.bar');
      if (!bar || getComputedStyle(box).display === 'none' || box.classList.contains('done')) return null;
      const width = parseFloat(bar.style.width);
      return width >= 10 && width <= 90 ? width : null;
    }, undefined, 30000);
    await shot(page, 'web-1-loading.png');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });

    // 2. The guided level: only the tile the hand points at takes a tap.
    let d = await waitForGame(page);
    check(d.level === -1, `a fresh player starts on level ${d.level}, not the guided level`);
    await waitFor(page, 'the guide\'s first tile', () => window.plumvale.dump().board.flat().some((t) => t.open));
    d = await settle(page);
    await shot(page, 'web-2-guided.png');
    const guidedTiles = tileCount(d);
    for (let tap = 0; d.state !== 'GameOver'; tap++) {
      check(tap < guidedTiles + 2, `the guided level is not won after ${tap} taps`);
      const open = openTiles(d);
      check(open.length === 1, `the guided level offers ${open.length} tiles at once (the hand points at one)`);
      const before = state(d);
      await tapTile(page, open[0]);
      d = await settle(page);
      check(state(d) !== before, `a touch on the guided tile ${open[0].value} changed nothing`);
    }
    check(tileCount(d) === 0, `the guided level ended with ${tileCount(d)} tiles on the board`);
    check(d.score > 0, 'the guided level was won with no score');
    log(`guided level won by touch: score ${d.score}, ${d.stars} stars`);

    // 3. On to level 1: a few moves by touch, until a merge has scored.
    await tapWhenThere(page, 'Game/CompletePanel/Panel/SuccessObj/NextLevel');
    d = await clearOverlays(page);
    check(d.level === 0 && d.state !== 'GameOver', `after the guided level the board shows level ${d.level} (${d.state})`);
    let moves = 0;
    while (moves < 3 || (d.score === 0 && moves < 10)) {
      const tile = chooseTile(d);
      check(tile, 'level 1 offers no open tile');
      if (d.tray.length >= 5) break;
      const before = state(d);
      await tapTile(page, tile);
      d = await settle(page);
      check(state(d) !== before, `a touch on the open tile ${tile.value} at ${tile.x},${tile.y} changed nothing`);
      moves++;
    }
    check(d.state !== 'GameOver', 'level 1 ended within a few moves');
    check(d.score > 0, `${moves} moves on level 1 scored nothing`);
    await shot(page, 'web-3-level.png');
    const kept = { level: d.level, score: d.score, coins: d.coins, tray: d.tray, tiles: tileCount(d) };
    log(`level 1 after ${moves} moves: score ${kept.score}, tray ${JSON.stringify(kept.tray)}, ${kept.tiles} tiles`);

    // 4. Reload: the page keeps the data folder in IndexedDB on its own (a second after a change),
    // so the test waits a little longer than that and does not ask it to store.
    await page.waitForTimeout(2500);
    await page.reload();
    d = await waitForGame(page);
    d = await settle(page);
    check(d.level === kept.level, `after a reload the game shows level ${d.level}, not ${kept.level}`);
    check(d.score === kept.score, `after a reload the score is ${d.score}, not ${kept.score}`);
    check(JSON.stringify(d.tray) === JSON.stringify(kept.tray), `after a reload the tray is ${JSON.stringify(d.tray)}, not ${JSON.stringify(kept.tray)}`);
    check(tileCount(d) === kept.tiles, `after a reload the board has ${tileCount(d)} tiles, not ${kept.tiles}`);
    check(d.coins === kept.coins, `after a reload the player has ${d.coins} coins, not ${kept.coins}`);
    // Level 1 opens its how-to-play window whenever it starts, a resumed start too.
    d = await clearOverlays(page);
    check(d.score === kept.score && d.level === kept.level, 'closing the windows after the reload changed the level or score');
    await shot(page, 'web-4-reloaded.png');
    const t = await timings(page);
    log(`reload resumed level 1 with score ${d.score}; first game frame ${Math.round(t.firstGameFrame - t.dataLoaded)} ms after the data was in`);

    // 5. The whole download of the page, as the browser fetched it, within its budget.
    const used = files.filter((f) => fetched.has(f.name));
    const raw = used.reduce((n, f) => n + f.raw, 0);
    const gzip = used.reduce((n, f) => n + f.gzip, 0);
    log(`download: ${used.map((f) => `${f.name} ${formatMB(f.raw)}`).join(', ')}`);
    log(`download in all: ${formatMB(raw)} raw, ${formatMB(gzip)} gzip (budget ${formatMB(BUDGET.rawBytes)} / ${formatMB(BUDGET.gzipBytes)})`);
    check(used.some((f) => f.name.endsWith('.wasm')) && used.some((f) => f.name.endsWith('.data')), 'the page fetched no .wasm or .data file');
    check(raw <= BUDGET.rawBytes, `the page downloads ${formatMB(raw)}, over its budget of ${formatMB(BUDGET.rawBytes)}`);
    check(gzip <= BUDGET.gzipBytes, `the page downloads ${formatMB(gzip)} gzip, over its budget of ${formatMB(BUDGET.gzipBytes)}`);
    check(problems.length === 0, `the page reported problems:\n  ${problems.join('\n  ')}`);
    await context.close();
  } finally {
    await browser.close();
    await server.stop();
  }
  log('passed');
}

main().catch((err) => {
  console.error(`web-test: FAILED: ${err instanceof StepFailed ? err.message : err.stack}`);
  process.exit(1);
});
