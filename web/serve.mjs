// Serves the browser build's page folder on this machine only, with the headers the page needs:
// cross-origin isolation (COOP/COEP, without which the browser gives the game no threads) and the
// right content types (application/wasm lets the browser compile the module while it downloads).
//
//   node web/serve.mjs --root build/web/page [--port 8080] [--host 127.0.0.1]
//
// Port 0 takes any free port. When it listens it prints exactly one line, the page's address.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '::1']);

function usage(message) {
  if (message) console.error(`serve: ${message}`);
  console.error('usage: node web/serve.mjs --root DIR [--port N] [--host 127.0.0.1|::1|localhost]');
  process.exit(2);
}

function parseArgs(argv) {
  const options = { root: null, port: 8080, host: '127.0.0.1' };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`${arg} needs a value`);
      return argv[++i];
    };
    if (arg === '--root') options.root = value();
    else if (arg === '--port') options.port = Number(value());
    else if (arg === '--host') options.host = value();
    else if (arg === '-h' || arg === '--help') usage();
    else usage(`unknown option '${arg}'`);
  }
  if (!options.root) usage('--root is required');
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) {
    usage('--port takes a number from 0 to 65535');
  }
  // The page is for testing and playing on this machine: it is never offered to the network.
  if (!LOOPBACK.has(options.host)) usage(`--host must be a loopback address, not '${options.host}'`);
  if (options.host === 'localhost') options.host = '127.0.0.1';
  return options;
}

const options = parseArgs(process.argv.slice(2));
const root = fs.realpathSync(path.resolve(options.root));

// Maps a request path to a file under the root, or null when it names anything outside it.
function resolveFile(urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  if (decoded.endsWith('/')) decoded += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  try {
    // A link inside the folder must not lead out of it either.
    const real = fs.realpathSync(file);
    if (real !== root && !real.startsWith(root + path.sep)) return null;
    return fs.statSync(real).isFile() ? real : null;
  } catch {
    return null;
  }
}

function send(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

const server = http.createServer((req, res) => {
  res.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
  res.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
  res.setHeader('Cross-Origin-Resource-Policy', 'same-origin');
  res.setHeader('X-Content-Type-Options', 'nosniff');
  res.setHeader('Cache-Control', 'no-cache');
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.setHeader('Allow', 'GET, HEAD');
    send(res, 405, 'method not allowed\n');
    return;
  }
  const urlPath = (req.url || '/').split('?')[0].split('#')[0];
  const file = resolveFile(urlPath);
  if (!file) {
    console.error(`serve: 404 ${urlPath}`);
    send(res, 404, 'not found\n');
    return;
  }
  const size = fs.statSync(file).size;
  res.writeHead(200, {
    'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
    'Content-Length': size,
  });
  if (req.method === 'HEAD') {
    res.end();
    return;
  }
  const stream = fs.createReadStream(file);
  stream.on('error', (err) => {
    console.error(`serve: reading ${urlPath} failed: ${err.message}`);
    res.destroy(err);
  });
  stream.pipe(res);
});

server.on('error', (err) => {
  console.error(`serve: cannot listen on ${options.host}:${options.port}: ${err.message}`);
  process.exit(1);
});

server.listen(options.port, options.host, () => {
  const { port } = server.address();
  const host = options.host === '::1' ? '[::1]' : options.host;
  console.log(`http://${host}:${port}/`);
});

for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    server.close(() => process.exit(0));
    server.closeAllConnections();
  });
}
