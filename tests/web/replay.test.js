// The replay tool built for the browser, run under Node, prints the same CSV bytes as the
// native tool: for the golden scripts and a long seeded random script.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const support = require('./support.js');

const goldenDir = path.resolve(__dirname, '../replay/golden');
const randomFrames = 100000;     // frames of the random script, at least
const randomSeed = 0x9e3779b9;   // any fixed value; the script must be the same on every run
const longestRun = 90;           // frames one random line holds its keys, at most
const testTimeout = 600000;      // ms: the Node build replays a few thousand frames a second

// Keys as a script names them, from the bits left 1, right 2, jump 4, sprint 8.
function keyNames(bits) {
  const names = [...'LRJS'].filter((_, i) => (bits & (1 << i)) !== 0).join('');
  return names === '' ? '-' : names;
}

// A script of random key runs from a xorshift32 generator.
function randomScript(seed, frames) {
  let state = seed >>> 0;
  const next = () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state;
  };
  let script = '# seeded random keys\n';
  let total = 0;
  while (total < frames) {
    const count = 1 + (next() % longestRun);
    script += `${count} ${keyNames(next() % 16)}\n`;
    total += count;
  }
  return {script, total};
}

async function expectSameCsv(scriptText, frames) {
  const [native, node] = await Promise.all(
      [support.runReplay('native', scriptText), support.runReplay('node', scriptText)]);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(node.status, 0, node.stderr);
  const lines = native.stdout.toString().split('\n').length - 2;  // less the header and the end
  assert.equal(lines, frames, 'one row per frame');
  // Compared as bytes: a row that differs is printed, rather than two whole files.
  if (!native.stdout.equals(node.stdout)) {
    const nativeRows = native.stdout.toString().split('\n');
    const nodeRows = node.stdout.toString().split('\n');
    const first = nativeRows.findIndex((row, i) => row !== nodeRows[i]);
    assert.fail(`first difference at line ${first + 1}:\n  native ${nativeRows[first]}\n` +
        `  node   ${nodeRows[first]}`);
  }
}

const goldenScripts = fs.readdirSync(goldenDir).filter((name) => name.endsWith('.script')).sort();

test('the golden scripts replay to the same CSV under Node as natively', {timeout: testTimeout},
    async (t) => {
      assert.ok(goldenScripts.length > 0, `scripts in ${goldenDir}`);
      for (const name of goldenScripts) {
        await t.test(name, async () => {
          const text = fs.readFileSync(path.join(goldenDir, name), 'utf8');
          const frames = text.split('\n').reduce((sum, line) => {
            const count = Number.parseInt(line.replace(/#.*/, '').trim().split(/\s+/)[0], 10);
            return Number.isNaN(count) ? sum : sum + count;
          }, 0);
          await expectSameCsv(text, frames);
        });
      }
    });

test(`a seeded random script of ${randomFrames} frames replays to the same CSV under Node`,
    {timeout: testTimeout}, async () => {
      const {script, total} = randomScript(randomSeed, randomFrames);
      await expectSameCsv(script, total);
    });

test('the level picture drawn under Node has the native one\'s pixels', {timeout: testTimeout},
    async () => {
      // Drawn through the game's frame function on SDL's software renderer, on both machines;
      // the PNG encoders differ (libpng and SDL_image's own), so the pixels are compared.
      const text = fs.readFileSync(path.join(goldenDir, 'power-up.script'), 'utf8');
      const [native, node] = await Promise.all([support.runReplay('native', text, {picture: true}),
        support.runReplay('node', text, {picture: true})]);
      assert.equal(native.status, 0, native.stderr);
      assert.equal(node.status, 0, node.stderr);
      assert.ok(native.stdout.equals(node.stdout), 'the same CSV');
      assert.deepEqual([node.pixels.width, node.pixels.height],
          [native.pixels.width, native.pixels.height]);
      assert.ok(native.pixels.data.equals(node.pixels.data), 'the same pixels');
    });
