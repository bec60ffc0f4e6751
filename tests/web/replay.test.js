// The replay tool built for the browser, run under Node, prints the same CSV bytes as the
// native tool, for the golden scripts and a long seeded random script, and behaves as it does:
// the sheet beside it, the stop signals, closed standard streams.
'use strict';

const assert = require('node:assert/strict');
const {execFile, spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');
const {PNG} = require('pngjs');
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

test('from another working directory, the Node tool finds the sprite sheet beside it',
    {timeout: testTimeout}, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-elsewhere-'));
      try {
        fs.copyFileSync(path.join(goldenDir, 'power-up.script'), path.join(dir, 'keys.script'));
        const [file, args] = support.replayCommand('node', ['--png', 'level.png', 'keys.script']);
        const run = await new Promise((resolve) => {
          execFile(file, args, {cwd: dir}, (error, stdout, stderr) => resolve({error, stderr}));
        });
        assert.equal(run.error, null, run.stderr);
        assert.equal(run.stderr, '', 'no word of a missing sheet');
        const text = fs.readFileSync(path.join(goldenDir, 'power-up.script'), 'utf8');
        const native = await support.runReplay('native', text, {picture: true});
        const picture = PNG.sync.read(fs.readFileSync(path.join(dir, 'level.png')));
        assert.ok(picture.data.equals(native.pixels.data), 'the native picture, sprite and all');
      } finally {
        fs.rmSync(dir, {recursive: true, force: true});
      }
    });

// Whether the process has its handler for SIGINT in place: from then on a signal is the tool's.
// Node catches it from its start (to put the terminal back before it ends), so the Node tool
// is known to have its own once it has printed, or is waiting on a read.
function catchesInterrupt(pid) {
  try {
    const caught = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^SigCgt:\s+(\w+)/m);
    return caught !== null && (BigInt(`0x${caught[1]}`) & (1n << 1n)) !== 0n;
  } catch (error) {
    return false;
  }
}

// Whether the process waits for its standard input: a thread of it in poll (the native tool;
// not the epoll of an event loop), or descriptor 0 in an epoll set of its (Node's event loop,
// where the launcher reads it for the tool).
function waitsOnInput(pid) {
  const read = (file) => fs.readFileSync(`/proc/${pid}/${file}`, 'utf8');
  try {
    return fs.readdirSync(`/proc/${pid}/task`).some(
        (thread) => /do_sys_poll/.test(read(`task/${thread}/wchan`))) ||
        fs.readdirSync(`/proc/${pid}/fdinfo`).some(
            (fd) => /^tfd:\s+0 /m.test(read(`fdinfo/${fd}`)));
  } catch (error) {
    return false;
  }
}

// Starts a tool, waits until it takes signals and has printed (`afterOutput`) or waits on a
// read, then sends `signal`; resolves to its status, standard error and the files left in `dir`.
function stopTool(kind, args, dir, signal, {afterOutput}) {
  const [file, toolArgs] = support.replayCommand(kind, args);
  const child = spawn(file, toolArgs, {cwd: dir, stdio: ['pipe', 'pipe', 'pipe']});
  let stderr = '';
  let printed = false;
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  child.stdout.on('data', () => {
    printed = true;
  });
  const started = Date.now();
  const poll = setInterval(() => {
    if (catchesInterrupt(child.pid) && (afterOutput ? printed : waitsOnInput(child.pid))) {
      clearInterval(poll);
      child.kill(signal);
    } else if (Date.now() - started > testTimeout / 2) {
      clearInterval(poll);
      child.kill('SIGKILL');
    }
  }, 20);
  return new Promise((resolve) => {
    child.on('close', (status, byName) => {
      clearInterval(poll);
      resolve({status: status ?? byName, stderr, left: fs.readdirSync(dir).sort()});
    });
  });
}

test('Ctrl+C and SIGTERM end a run after its frame, with status 130, the native message and ' +
    'nothing unfinished left', {timeout: testTimeout}, async (t) => {
  for (const kind of ['native', 'node']) {
    for (const signal of ['SIGINT', 'SIGTERM']) {
      await t.test(`${kind}, ${signal}`, async () => {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-stop-'));
        try {
          fs.writeFileSync(path.join(dir, 'long.script'), '60 -\n100000000 RS\n');
          const run = await stopTool(kind,
              ['--png', 'level.png', '--frames', 'frames', 'long.script'], dir, signal,
              {afterOutput: true});
          assert.equal(run.status, 130, run.stderr);
          assert.match(run.stderr, /^platform-replay: interrupted after frame \d+\n$/);
          assert.deepEqual(run.left, ['long.script'], 'no picture, no frames, no temporary');
        } finally {
          fs.rmSync(dir, {recursive: true, force: true});
        }
      });
    }
  }
});

test('a stop while the script is awaited on standard input ends the tool as natively',
    {timeout: testTimeout}, async () => {
      for (const kind of ['native', 'node']) {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-stop-'));
        try {
          // Standard input stays open and empty until the tool has gone.
          const run = await stopTool(kind, ['-'], dir, 'SIGINT', {afterOutput: false});
          assert.equal(run.status, 130, `${kind}: ${run.stderr}`);
          assert.equal(run.stderr, 'platform-replay: interrupted while reading standard input\n',
              kind);
        } finally {
          fs.rmSync(dir, {recursive: true, force: true});
        }
      }
    });

test('a stop signal ignored at the start stays ignored, as natively, when the tool is ' +
    'started with `cmd &` by a script', {timeout: testTimeout}, async (t) => {
  // The launcher started as a program, as a script would start it; `node launcher` cannot
  // keep a signal ignored, since Node puts them all back to their defaults as it starts.
  const programs = {native: path.join(support.nativeBuild, 'platform-replay'),
    node: path.join(support.webBuild, 'platform-replay.js')};
  // The shell ignores SIGINT (and SIGQUIT) for a command it starts in the background, and
  // nothing else; the script comes on descriptor 3, since such a command's standard input is
  // /dev/null.
  const cases = [{signal: 'SIGINT', status: 0}, {signal: 'SIGTERM', status: 130}];
  for (const [kind, program] of Object.entries(programs)) {
    for (const {signal, status} of cases) {
      await t.test(`${kind}, ${signal}`, async () => {
        const shell = spawn('/bin/sh', ['-c', '"$0" --last - <&3 & echo $!; wait $!', program],
            {stdio: ['ignore', 'pipe', 'pipe', 'pipe']});
        let stdout = '';
        let stderr = '';
        shell.stdout.on('data', (chunk) => {
          stdout += chunk;
        });
        shell.stderr.on('data', (chunk) => {
          stderr += chunk;
        });
        const started = Date.now();
        await new Promise((resolve, reject) => {
          const poll = setInterval(() => {
            const pid = Number.parseInt(stdout, 10);
            if (stdout.includes('\n') && waitsOnInput(pid)) {
              clearInterval(poll);
              process.kill(pid, signal);
              // The script once the signal has had time to land.
              setTimeout(() => shell.stdio[3].end('60 -\n30 R\n'), 200);
              resolve();
            } else if (shell.exitCode !== null || Date.now() - started > testTimeout / 2) {
              clearInterval(poll);
              reject(new Error(`the tool never waited for its script: ${stderr}`));
            }
          }, 20);
        });
        const code = await new Promise((resolve) => shell.on('close', resolve));
        assert.equal(code, status, stderr);
        if (status === 0) {
          assert.match(stdout, /^90,R,/m, 'the run finished');
        } else {
          assert.equal(stderr, 'platform-replay: interrupted while reading standard input\n');
        }
      });
    }
  }
});

test('a closed standard output, or input for the script, is an error as natively',
    {timeout: testTimeout}, async () => {
      const script = path.join(goldenDir, 'power-up.script');
      const cases = [
        {close: '>&-', args: [script], message: 'standard output is closed'},
        {close: '<&-', args: ['-'], message: 'standard input is closed; give the script as a file'},
      ];
      for (const {close, args, message} of cases) {
        for (const kind of ['native', 'node']) {
          const [file, toolArgs] = support.replayCommand(kind, args);
          const run = await new Promise((resolve) => {
            execFile('/bin/sh', ['-c', `exec "$0" "$@" ${close}`, file, ...toolArgs],
                (error, stdout, stderr) => resolve({status: error?.code ?? 0, stderr}));
          });
          // 4: a file that cannot be read or written.
          assert.equal(run.status, 4, `${kind} ${close}: ${run.stderr}`);
          assert.equal(run.stderr, `platform-replay: ${message}\n`, `${kind} ${close}`);
        }
      }
    });
