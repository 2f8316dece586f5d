// A static host in the test's own process, for the tests that need to see or steer what a
// host does: it serves a folder (which a test may point elsewhere between visits) with the
// headers of the folder's `_headers` file, as the hosts that read that file do, counts
// every request it answers, and can be taken off the network (every connection dropped,
// as a phone that lost its signal sees it).
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.json': 'application/json', '.txt': 'text/plain',
};

// The `_headers` file: blocks of a path ("/" + a name, or "/*" for every file) and the
// indented "Name: value" lines under it.
function readHeaders(root) {
  const file = path.join(root, '_headers');
  const rules = [];
  if (!fs.existsSync(file)) return rules;
  let rule = null;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (/^\s*(#|$)/.test(line)) continue;
    if (!/^\s/.test(line)) {
      rule = { path: line.trim(), headers: [] };
      rules.push(rule);
      continue;
    }
    const m = /^\s+([A-Za-z-]+):\s*(.*)$/.exec(line);
    if (!m || !rule) throw new Error(`${file}: not a header line: "${line}"`);
    rule.headers.push([m[1], m[2]]);
  }
  return rules;
}

// Serves `root` on 127.0.0.1 at a free port. Resolves to the host: url, root (settable),
// requests (the paths asked for, in order, with their query), setOffline(bool), close().
function startHost(root) {
  const host = { root, requests: [], offline: false, url: '' };
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    if (host.offline) return req.socket.destroy();
    const url = new URL(req.url, 'http://host');
    host.requests.push(url.pathname + url.search);
    const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(host.root, name);
    if (name.includes('..') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      return res.end(`no ${url.pathname}`);
    }
    const stat = fs.statSync(file);
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Last-Modified': stat.mtime.toUTCString(),
    };
    for (const rule of readHeaders(host.root))
      if (rule.path === '/*' || rule.path === url.pathname) for (const [k, v] of rule.headers) headers[k] = v;
    if (req.headers['if-modified-since'] && new Date(req.headers['if-modified-since']) >= new Date(stat.mtime.toUTCString())) {
      res.writeHead(304, headers);
      return res.end();
    }
    res.writeHead(200, { ...headers, 'Content-Length': stat.size });
    res.end(req.method === 'HEAD' ? undefined : fs.readFileSync(file));
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      host.url = `http://127.0.0.1:${server.address().port}/`;
      // Off the network: what is open now is dropped, and every new connection with it.
      host.setOffline = (off) => {
        host.offline = off;
        if (off) for (const s of sockets) s.destroy();
      };
      host.close = () => new Promise((done) => {
        for (const s of sockets) s.destroy();
        server.close(() => done());
      });
      resolve(host);
    });
  });
}

module.exports = { startHost, readHeaders };
