// The page's server: the headers the browser needs for threads and streaming compilation, and
// nothing outside the page folder ever served.   node --test tests/web/serve.test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { REPO, startServer, tempDir } from './harness.mjs';

let server;
let outside;

before(async () => {
  const root = tempDir('plumvale-serve-');
  outside = tempDir('plumvale-outside-');
  fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html>page');
  fs.writeFileSync(path.join(root, 'plumvale.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  fs.writeFileSync(path.join(root, 'plumvale.js'), 'var Module;');
  fs.writeFileSync(path.join(root, 'plumvale.data'), Buffer.alloc(1000, 7));
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'not for the page');
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(root, 'link.txt'));
  server = await startServer(root);
});

after(() => server.stop());

// A raw request, so that the path reaches the server exactly as written (no client clean-up).
function get(rawPath, method = 'GET') {
  const url = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: url.hostname, port: url.port, path: rawPath, method }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('prints a loopback address', () => {
  assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
});

test('serves each kind of file with its type and the isolation headers', async () => {
  const cases = [
    ['/', 'text/html; charset=utf-8', 19],
    ['/index.html', 'text/html; charset=utf-8', 19],
    ['/plumvale.wasm', 'application/wasm', 8],
    ['/plumvale.js', 'text/javascript; charset=utf-8', 11],
    ['/plumvale.data', 'application/octet-stream', 1000],
    ['/plumvale.wasm?v=2', 'application/wasm', 8],
  ];
  for (const [p, type, length] of cases) {
    const res = await get(p);
    assert.equal(res.status, 200, p);
    assert.equal(res.headers['content-type'], type, p);
    assert.equal(res.body.length, length, p);
    assert.equal(res.headers['cross-origin-opener-policy'], 'same-origin', p);
    assert.equal(res.headers['cross-origin-embedder-policy'], 'require-corp', p);
  }
});

test('never serves anything outside the page folder', async () => {
  const name = path.basename(outside);
  const cases = [
    `/../${name}/secret.txt`,
    `/..%2f${name}%2fsecret.txt`,
    `/%2e%2e/${name}/secret.txt`,
    '/link.txt',
    '/%00index.html',
    '/%E0%A4%A',
    '/missing.wasm',
  ];
  for (const p of cases) {
    const res = await get(p);
    assert.equal(res.status, 404, p);
    assert.ok(!res.body.toString().includes('not for the page'), p);
  }
});

test('answers only GET and HEAD', async () => {
  const head = await get('/plumvale.data', 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], '1000');
  assert.equal(head.body.length, 0);
  const post = await get('/index.html', 'POST');
  assert.equal(post.status, 405);
});

test('refuses to listen beyond this machine', () => {
  const run = spawnSync(process.execPath, [path.join(REPO, 'web/serve.mjs'), '--root', outside, '--host', '0.0.0.0'], { encoding: 'utf8' });
  assert.equal(run.status, 2);
  assert.match(run.stderr, /loopback/);
});
