// What the browser test and the budget tool share: the page folder and its download sizes, the
// local server, Debian's Chromium driven by Playwright with a phone's screen and touch, and the
// game's own state read through window.plumvale (no pixel guessing).
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// A phone held upright: the size of a common 6.1" phone in CSS pixels.
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// The budget of the page's whole download (in MB of 1,000,000 bytes, the stricter reading).
export const BUDGET = { rawBytes: 8e6, gzipBytes: 4e6, firstGameFrameMs: 2000 };

export function log(message) {
  console.log(`web-test: ${message}`);
}

// The browser: PV_CHROMIUM, else the first Chromium-like program on PATH. A player's or
// developer's browser may live anywhere; Debian's is /usr/bin/chromium.
export function findChromium() {
  const set = process.env.PV_CHROMIUM;
  if (set) {
    if (!fs.existsSync(set)) throw new Error(`PV_CHROMIUM names ${set}, which does not exist`);
    return set;
  }
  for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no Chromium found on PATH (scripts/bootstrap installs Debian\'s chromium; PV_CHROMIUM names another)');
}

export async function launchBrowser() {
  const executablePath = findChromium();
  // This machine's network is closed: without these Chromium keeps trying Google's services.
  // WebGL 2 comes from SwiftShader when there is no GPU (headless, CI).
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-quic', '--no-first-run', '--disable-default-apps',
    '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=user-gesture-required',
  ];
  return chromium.launch({ executablePath, headless: true, args });
}

// The files the page is made of, with their raw and gzip sizes (gzip -9, as a server would store).
export function pageFiles(root) {
  const files = fs.readdirSync(root).filter((name) => fs.statSync(path.join(root, name)).isFile()).sort();
  return files.map((name) => {
    const bytes = fs.readFileSync(path.join(root, name));
    return { name, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
}

export function formatMB(bytes) {
  return `${(bytes / 1e6).toFixed(2)} MB`;
}

// Starts web/serve.mjs on a free port; resolves with its address and a stop function.
export function startServer(root) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(REPO, 'web/serve.mjs'), '--root', root, '--port', '0'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const lines = readline.createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error('the server did not print its address within 10 s')), 10000);
    child.on('exit', (code) => reject(new Error(`the server ended with ${code} before it listened`)));
    lines.once('line', (url) => {
      clearTimeout(timer);
      child.removeAllListeners('exit');
      resolve({
        url,
        stop: () => new Promise((done) => {
          if (child.exitCode !== null) return done();
          child.once('exit', () => done());
          child.kill('SIGTERM');
        }),
      });
    });
  });
}

// Polls fn in the page until it returns something truthy; fails with what it last saw.
export async function waitFor(page, what, fn, arg, timeoutMs = 30000) {
  const started = Date.now();
  let last;
  for (;;) {
    try {
      last = await page.evaluate(fn, arg);
    } catch (err) {
      last = `error: ${err.message}`;
    }
    if (last && !(typeof last === 'string' && last.startsWith('error:'))) return last;
    if (Date.now() - started > timeoutMs) {
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what} (last: ${JSON.stringify(last)?.slice(0, 300)})`);
    }
    await page.waitForTimeout(100);
  }
}

export function dump(page) {
  return page.evaluate(() => window.plumvale.dump());
}

// Waits for the game's module to draw, then for the board screen; resolves with the dump.
export async function waitForGame(page, timeoutMs = 60000) {
  await waitFor(page, 'window.plumvale', () => !!window.plumvale, undefined, timeoutMs);
  await page.evaluate(() => window.plumvale.ready);
  return waitFor(page, 'the game screen', () => {
    const d = window.plumvale.dump();
    return d && d.scene === 'Game' ? d : null;
  }, undefined, timeoutMs);
}

export async function timings(page) {
  return page.evaluate(() => ({ ...window.plumvale.timings }));
}

// A rectangle in window points (the dump's units) as the page point at its centre.
export function centreOf(page, rect) {
  return page.evaluate(([x, y]) => window.plumvale.pagePoint(x, y), [rect.x + rect.w / 2, rect.y + rect.h / 2]);
}

export async function tapRect(page, rect) {
  const p = await centreOf(page, rect);
  await page.touchscreen.tap(p.x, p.y);
}

export function openTiles(d) {
  const open = [];
  (d.board || []).forEach((layer, group) => layer.forEach((tile) => {
    if (tile.open) open.push({ group, ...tile });
  }));
  return open;
}

export function tileCount(d) {
  return (d.board || []).reduce((n, layer) => n + layer.filter((t) => t.state !== 'Removed').length, 0);
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// The page folder: --page DIR, else PV_WEB_PAGE, else build/web/page in this checkout.
export function pageRoot(argv) {
  const at = argv.indexOf('--page');
  const root = at >= 0 ? argv[at + 1] : process.env.PV_WEB_PAGE || path.join(REPO, 'build/web/page');
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    throw new Error(`no page in ${root} (build it with scripts/web --build-only)`);
  }
  return path.resolve(root);
}

export function optionValue(argv, name, fallback) {
  const at = argv.indexOf(name);
  return at >= 0 && at + 1 < argv.length ? argv[at + 1] : fallback;
}

export function chromiumVersion() {
  try {
    return execFileSync(findChromium(), ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return 'unknown Chromium';
  }
}
