// Serves the browser build's pages over HTTP on 127.0.0.1 only: node serve.js DIR [PORT].
// Only the files DIR/served-files.txt lists are served (the build writes it: the pages, their
// scripts and the modules), never the rest of the build folder. Port 0 picks a free one.
// Prints the address once listening; runs until stopped.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const servedList = 'served-files.txt';
// Bytes of a request line (the method, the path with its query and the version, not its line
// end): a longer one is answered 414, whatever it names and however long it is.
const longestRequestLine = 4096;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// The names served, as URL paths ('/index.html'), from the list in `root`.
function servedNames(root) {
  const text = fs.readFileSync(path.join(root, servedList), 'utf8');
  return new Set(text.split('\n').filter((line) => line !== '').map((name) => `/${name}`));
}

const answered = Symbol('answered');  // a connection answered before Node's parser had read it

// Answers a connection in HTTP's own words, and closes it once that is sent.
function answerRaw(socket, status) {
  socket[answered] = true;
  socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nConnection: close\r\n` +
      'Content-Length: 0\r\n\r\n');
}

// Measures a connection's request line as it arrives, ahead of Node's parser, whose own bound
// on a whole request head (16 KB) would answer a longer line 431. Every connection carries one
// request (maxRequestsPerSocket), so this sees every request line.
function boundRequestLine(socket) {
  let length = 0;
  const watch = (chunk) => {
    const end = chunk.indexOf(0x0a);
    const counted = end === -1 ? chunk.length : end;
    length += counted;
    // The line's CR is not counted; a chunk may end on it.
    const line = counted > 0 && chunk[counted - 1] === 0x0d ? length - 1 : length;
    if (line > longestRequestLine) {
      // Node's parser is given none of the rest.
      socket.removeAllListeners('data');
      answerRaw(socket, 414);
    } else if (end !== -1) {
      socket.removeListener('data', watch);
    }
  };
  socket.prependListener('data', watch);
}

// The statuses Node gives the requests its parser refuses; any other is 400.
const parserStatuses = {HPE_HEADER_OVERFLOW: 431, HPE_CHUNK_EXTENSIONS_OVERFLOW: 413,
  ERR_HTTP_REQUEST_TIMEOUT: 408};

// Starts serving the files listed in `root`; resolves to the listening server.
function serve(root, port) {
  const base = path.resolve(root);
  let names;
  try {
    names = servedNames(base);
  } catch (error) {
    return Promise.reject(new Error(`no list of the files to serve (${error.message})`));
  }
  const server = http.createServer((request, response) => {
    if (request.socket[answered]) {
      return;
    }
    let urlPath;
    try {
      // The path as sent: a URL parser would read '//name' as another host.
      urlPath = decodeURIComponent(request.url.split(/[?#]/)[0]);
    } catch (error) {
      urlPath = null;
    }
    if (urlPath === null || !urlPath.startsWith('/') || urlPath.includes('\0')) {
      response.writeHead(400).end();
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {Allow: 'GET, HEAD'}).end();
      return;
    }
    // Only the names in the list, as written there: the path is never looked up as it comes.
    const name = path.posix.normalize(urlPath.endsWith('/') ? `${urlPath}index.html` : urlPath);
    if (!names.has(name)) {
      // A folder of pages without its final slash; relative links need it.
      const folder = path.posix.normalize(`${urlPath}/`);
      if (names.has(`${folder}index.html`)) {
        response.writeHead(301, {Location: folder.split('/').map(encodeURIComponent).join('/')})
            .end();
      } else {
        response.writeHead(404).end();
      }
      return;
    }
    fs.readFile(path.join(base, name), (error, body) => {
      if (error) {
        // A listed file the build has not made (yet), or has lost.
        response.writeHead(error.code === 'ENOENT' ? 404 : 500).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(name)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    });
  });
  server.maxRequestsPerSocket = 1;
  server.on('connection', boundRequestLine);
  server.on('clientError', (error, socket) => {
    if (socket[answered]) {
      return;
    }
    if (!socket.writable || error.code === 'ECONNRESET') {
      socket.destroy();
      return;
    }
    answerRaw(socket, parserStatuses[error.code] ?? 400);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve, servedList};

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
    console.error(`serve.js: cannot serve ${root} on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
