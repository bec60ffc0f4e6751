// The page server: the files its folder's list names, and what it refuses.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {after, before, test} = require('node:test');
const {serve, servedList} = require('../../web/serve.js');
const support = require('./support.js');

let dir;
let server;
let buildServer;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-serve-'));
  const site = path.join(dir, 'site');
  fs.mkdirSync(path.join(site, 'sub'), {recursive: true});
  fs.writeFileSync(path.join(site, 'index.html'), '<p>home</p>');
  fs.writeFileSync(path.join(site, 'game.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(site, 'sub', 'index.html'), '<p>sub</p>');
  fs.writeFileSync(path.join(site, 'CMakeCache.txt'), 'not a page');
  fs.writeFileSync(path.join(site, servedList), 'index.html\ngame.wasm\nsub/index.html\nlost.js\n');
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'outside the served folder');
  server = await serve(site, 0);
  buildServer = (await support.startServer()).server;
});

after(() => {
  server?.close();
  buildServer?.close();
  fs.rmSync(dir, {recursive: true, force: true});
});

// Sends the raw path as written, without the client normalizing it first.
function get(rawPath, {method = 'GET', to = server, headers = {}} = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({host: '127.0.0.1', port: to.address().port, path: rawPath,
      method, headers}, (response) => {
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

test('serves the listed files with their types', async () => {
  const cases = [
    {path: '/', type: 'text/html; charset=utf-8', body: '<p>home</p>'},
    {path: '/index.html', type: 'text/html; charset=utf-8', body: '<p>home</p>'},
    {path: '/sub/', type: 'text/html; charset=utf-8', body: '<p>sub</p>'},
    {path: '/game.wasm', type: 'application/wasm', body: '\0asm'},
    {path: '/index.html?v=2', type: 'text/html; charset=utf-8', body: '<p>home</p>'},
    {path: '/sub/../index.html', type: 'text/html; charset=utf-8', body: '<p>home</p>'},
  ];
  for (const expected of cases) {
    const response = await get(expected.path);
    assert.equal(response.status, 200, expected.path);
    assert.equal(response.headers['content-type'], expected.type, expected.path);
    assert.equal(response.body, expected.body, expected.path);
  }
});

test('refuses what is not listed, outside the folder, over-long or malformed', async () => {
  const cases = [
    {path: '/CMakeCache.txt', status: 404},
    {path: `/${servedList}`, status: 404},
    {path: '/lost.js', status: 404},
    {path: '/../secret.txt', status: 404},
    {path: '/%2e%2e/secret.txt', status: 404},
    {path: '/sub/..%2f..%2fsecret.txt', status: 404},
    {path: '/missing.js', status: 404},
    {path: '/index.html/x', status: 404},
    // Longer than a file name may be, and longer than a path may be.
    {path: `/${'a'.repeat(300)}.js`, status: 404},
    {path: `/${'a/'.repeat(400)}index.html`, status: 404},
    {path: '/a%00b', status: 400},
    {path: '/%E0%A4%A', status: 400},
  ];
  for (const expected of cases) {
    const response = await get(expected.path);
    assert.equal(response.status, expected.status, expected.path.slice(0, 60));
    assert.ok(!response.body.includes('outside'), expected.path.slice(0, 60));
  }
  assert.equal((await get('/index.html', {method: 'POST'})).status, 405);
  // Still serving after all of them.
  assert.equal((await get('/')).status, 200);
});

test('a request line longer than 4,096 bytes is 414 at any length, its query counted', async () => {
  // `GET PATH HTTP/1.1` is 13 bytes besides the path.
  const pathOf = (lineLength, prefix = '/') => prefix + 'a'.repeat(lineLength - 13 - prefix.length);
  const cases = [
    {path: pathOf(4096), status: 404},
    {path: pathOf(4097), status: 414},
    {path: pathOf(4096, '/index.html?'), status: 200},
    {path: pathOf(4097, '/index.html?'), status: 414},
    // Past Node's own bound on a request's head, 16 KB, which would answer 431.
    {path: pathOf(16 * 1024), status: 414},
    {path: pathOf(20000), status: 414},
    {path: pathOf(1 << 20), status: 414},
  ];
  for (const expected of cases) {
    assert.equal(`GET ${expected.path} HTTP/1.1`.length > 4096, expected.status === 414);
    const response = await get(expected.path);
    assert.equal(response.status, expected.status, `a request line of ${expected.path.length + 13}`);
  }
  // A short request line with more headers than Node reads is still Node's 431.
  const crowded = await get('/index.html', {headers: {'X-Padding': 'a'.repeat(20000)}});
  assert.equal(crowded.status, 431);
  assert.equal((await get('/')).status, 200);
});

test('a folder without its final slash is redirected on this host', async () => {
  for (const [rawPath, location] of [['/sub', '/sub/'], ['//sub', '/sub/']]) {
    const response = await get(rawPath);
    assert.equal(response.status, 301, rawPath);
    assert.equal(response.headers.location, location, rawPath);
  }
});

test('a folder without a list is not served', async () => {
  await assert.rejects(serve(dir, 0), /no list of the files to serve/);
});

test('of the build folder, the pages\' files and nothing else', async () => {
  const served = fs.readFileSync(path.join(support.webBuild, servedList), 'utf8').trim()
      .split('\n');
  for (const name of ['index.html', 'index.js', 'index.wasm', 'index.data', 'page.js']) {
    assert.ok(served.includes(name), `${name} is listed`);
  }
  for (const name of served) {
    assert.equal((await get(`/${name}`, {to: buildServer})).status, 200, name);
  }
  const others = ['CMakeCache.txt', 'build.ninja', 'libplatform.a', 'compile_commands.json',
    'platform-replay.js', 'platform-replay-module.wasm', 'tools/common/libtools-common.a',
    'textures/player.png', 'cmake_install.cmake'];
  for (const name of others) {
    assert.ok(fs.existsSync(path.join(support.webBuild, name)), `${name} is in the build`);
    assert.equal((await get(`/${name}`, {to: buildServer})).status, 404, name);
  }
});
