// The page server: what it serves from its folder, and what it refuses.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {after, before, test} = require('node:test');
const {serve} = require('../../web/serve.js');

let dir;
let server;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-serve-'));
  fs.mkdirSync(path.join(dir, 'site', 'sub'), {recursive: true});
  fs.writeFileSync(path.join(dir, 'site', 'index.html'), '<p>home</p>');
  fs.writeFileSync(path.join(dir, 'site', 'game.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(dir, 'site', 'sub', 'index.html'), '<p>sub</p>');
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'outside the served folder');
  server = await serve(path.join(dir, 'site'), 0);
});

after(() => {
  server?.close();
  fs.rmSync(dir, {recursive: true, force: true});
});

// Sends the raw path as written, without the client normalizing it first.
function get(rawPath, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({host: '127.0.0.1', port: server.address().port, path: rawPath,
      method}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks).toString()}));
    });
    request.on('error', reject);
    request.end();
  });
}

test('listens on the loopback address only', () => {
  assert.equal(server.address().address, '127.0.0.1');
});

test('serves the folder\'s files with their types', async () => {
  const cases = [
    {path: '/', type: 'text/html; charset=utf-8', body: '<p>home</p>'},
    {path: '/index.html', type: 'text/html; charset=utf-8', body: '<p>home</p>'},
    {path: '/sub/', type: 'text/html; charset=utf-8', body: '<p>sub</p>'},
    {path: '/game.wasm', type: 'application/wasm', body: '\0asm'},
    {path: '/index.html?v=2', type: 'text/html; charset=utf-8', body: '<p>home</p>'},
  ];
  for (const expected of cases) {
    const response = await get(expected.path);
    assert.equal(response.status, 200, expected.path);
    assert.equal(response.headers['content-type'], expected.type, expected.path);
    assert.equal(response.body, expected.body, expected.path);
  }
});

test('refuses what is outside the folder, missing or malformed', async () => {
  const cases = [
    {path: '/../secret.txt', status: 403},
    {path: '/%2e%2e/secret.txt', status: 403},
    {path: '/sub/..%2f..%2fsecret.txt', status: 403},
    {path: '/missing.js', status: 404},
    {path: '/index.html/x', status: 404},
    {path: '/a%00b', status: 400},
    {path: '/%E0%A4%A', status: 400},
  ];
  for (const expected of cases) {
    const response = await get(expected.path);
    assert.equal(response.status, expected.status, expected.path);
    assert.ok(!response.body.includes('outside'), expected.path);
  }
  assert.equal((await get('/index.html', 'POST')).status, 405);
  // Still serving after all of them.
  assert.equal((await get('/')).status, 200);
});

test('a folder without its final slash is redirected on this host', async () => {
  for (const [rawPath, location] of [['/sub', '/sub/'], ['//sub', '/sub/']]) {
    const response = await get(rawPath);
    assert.equal(response.status, 301, rawPath);
    assert.equal(response.headers.location, location, rawPath);
  }
});
