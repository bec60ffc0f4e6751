// Serves a folder over HTTP on 127.0.0.1 only: node serve.js DIR [PORT]. Port 0 picks a free
// one. Prints the address once listening; runs until stopped.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Starts serving `root`; resolves to the listening server.
function serve(root, port) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    let urlPath;
    try {
      // The path as sent: a URL parser would read '//name' as another host.
      urlPath = decodeURIComponent(request.url.split(/[?#]/)[0]);
    } catch (error) {
      urlPath = null;
    }
    // No file name holds a NUL, and the file system calls refuse one.
    if (urlPath === null || !urlPath.startsWith('/') || urlPath.includes('\0')) {
      response.writeHead(400).end();
      return;
    }
    const target = path.join(base, urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath);
    // Nothing outside the folder is served, whatever the path says.
    if (target !== base && !target.startsWith(base + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {Allow: 'GET, HEAD'}).end();
      return;
    }
    fs.readFile(target, (error, body) => {
      if (error && error.code === 'EISDIR') {
        // A folder's page is its index.html; relative links need the final slash.
        // The location is made from the folder found, so it never names another host.
        const folder = path.relative(base, target);
        const location = folder === '' ? '/' :
            `/${folder.split(path.sep).map(encodeURIComponent).join('/')}/`;
        response.writeHead(301, {Location: location}).end();
        return;
      }
      if (error) {
        response.writeHead(error.code === 'ENOENT' || error.code === 'ENOTDIR' ? 404 : 500).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(target)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const [root, portText = '8000'] = process.argv.slice(2);
  const port = Number(portText);
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('Usage: node serve.js DIR [PORT]');
    process.exit(2);
  }
  if (!fs.statSync(root, {throwIfNoEntry: false})?.isDirectory()) {
    console.error(`serve.js: no folder '${root}'`);
    process.exit(1);
  }
  serve(root, port).then((server) => {
    console.log(`Serving ${root} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`serve.js: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
