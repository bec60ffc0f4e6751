#!/bin/sh
':' //; exec env PLATFORM_REPLAY_IGNORED="$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)" node "$0" "$@"
// The replay tool under Node: platform-replay.js [OPTION]... [SCRIPT], as the native tool (or
// node platform-replay.js ...). The line above, run by the shell when this file is started as a
// program, notes the signals ignored at the start for the launcher: Node puts every signal back to
// its default as it starts, so a program started with `cmd &` by a script, or under nohup, could
// not keep them ignored otherwise.
// The tool itself, platform-replay-module.js and .wasm beside this file, runs in a worker thread,
// so that this thread stays free to take Ctrl+C, SIGTERM and SIGHUP while it plays: they set a
// flag the tool reads after every frame (stop_signal.cpp), and the tool ends as the native one
// does, with status 130, its message and nothing unfinished left behind. For the same reason this
// thread reads standard input for the tool (input_file.cpp): a read there would block the tool's
// thread past any signal.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {Worker, isMainThread, parentPort, workerData} = require('worker_threads');

const stopSignals = ['SIGINT', 'SIGTERM', 'SIGHUP'];
// What the threads share: the control words and room for one read of standard input.
const stopWord = 0;
const stateWord = 1;   // 1 the tool has asked for input, 2 it is there
const lengthWord = 2;  // bytes there, 0 at the end, or minus the length of an error's name there
const controlWords = 3;
const inputBytes = 1 << 16;

// Node puts /dev/null, opened for reading and writing, in place of a standard input or output
// that it was started without, and needs a descriptor there. The tool is told of them, to find
// them closed as the native one does: a redirection of the shell opens /dev/null one way only.
function closedAtStart() {
  return [0, 1].filter((fd) => {
    try {
      const flags = fs.readFileSync(`/proc/self/fdinfo/${fd}`, 'utf8').match(/^flags:\s+(\d+)/m);
      // O_ACCMODE of the octal flags is O_RDWR.
      return fs.readlinkSync(`/proc/self/fd/${fd}`) === '/dev/null' && flags !== null &&
          (Number.parseInt(flags[1], 8) & 3) === 2;
    } catch (error) {
      return false;  // nothing to learn about it: the tool looks at it itself
    }
  });
}

// The stop signals that were ignored when the launcher was started as a program, from the mask
// of /proc/PID/status that its shell line passes on; none when it was started by node itself.
function ignoredAtStart() {
  const mask = process.env.PLATFORM_REPLAY_IGNORED ?? '';
  delete process.env.PLATFORM_REPLAY_IGNORED;
  if (!/^[0-9a-f]+$/i.test(mask)) {
    return [];
  }
  const bits = BigInt(`0x${mask}`);
  return stopSignals.filter(
      (signal) => ((bits >> BigInt(os.constants.signals[signal] - 1)) & 1n) !== 0n);
}

// Answers the tool's reads of standard input from a stream read here, one chunk at a time.
function serveInput(control, input) {
  const waiting = [];
  let ended = false;
  let failure = null;
  let asked = false;
  const answer = () => {
    if (!asked || (waiting.length === 0 && !ended)) {
      return;
    }
    let length = 0;
    if (waiting.length === 0 && failure !== null) {
      const code = Buffer.from(failure);
      input.set(code);
      length = -code.length;
    } else if (waiting.length > 0) {
      const chunk = waiting.shift();
      length = Math.min(chunk.length, input.length);
      input.set(chunk.subarray(0, length));
      if (length < chunk.length) {
        waiting.unshift(chunk.subarray(length));
      }
    }
    asked = false;
    Atomics.store(control, lengthWord, length);
    Atomics.store(control, stateWord, 2);
    Atomics.notify(control, stateWord);
  };
  let stream = null;
  return () => {
    if (stream === null) {
      stream = process.stdin;
      stream.on('data', (chunk) => {
        waiting.push(chunk);
        stream.pause();
        answer();
      });
      stream.on('end', () => {
        ended = true;
        answer();
      });
      stream.on('error', (error) => {
        ended = true;
        failure = error.code ?? 'EIO';
        answer();
      });
    }
    asked = true;
    if (waiting.length === 0 && !ended) {
      stream.resume();
    }
    answer();
  };
}

// Whether a read of standard input can wait: a pipe, a socket, a terminal. A file, or a folder,
// the tool reads itself.
function inputCanWait() {
  try {
    const info = fs.fstatSync(0);
    return info.isFIFO() || info.isSocket() || info.isCharacterDevice();
  } catch (error) {
    return false;
  }
}

function runTool() {
  const control = new Int32Array(new SharedArrayBuffer(controlWords * 4));
  const input = inputCanWait() ? new Uint8Array(new SharedArrayBuffer(inputBytes)) : null;
  const worker = new Worker(__filename, {
    workerData: {control, input, argv: process.argv.slice(2), closed: closedAtStart()},
    // The tool writes to descriptors 1 and 2 itself. What the worker's own streams get (the
    // runtime's messages) is copied to them here with plain writes: Node's streams for them
    // would make the descriptors non-blocking, under the tool's feet.
    stdout: true,
    stderr: true,
  });
  for (const [stream, fd] of [[worker.stdout, 1], [worker.stderr, 2]]) {
    stream.on('data', (chunk) => fs.writeSync(fd, chunk));
  }
  const ignored = ignoredAtStart();
  for (const signal of stopSignals) {
    // An ignored signal stays ignored, as the native tool keeps it: a listener that does
    // nothing is the nearest Node has to SIG_IGN.
    process.on(signal, ignored.includes(signal) ? () => {} : () => {
      Atomics.store(control, stopWord, 1);
      Atomics.notify(control, stateWord);
    });
  }
  const read = serveInput(control, input);
  worker.on('message', (message) => {
    if (message === 'read') {
      read();
    }
  });
  worker.on('error', (error) => {
    fs.writeSync(2, `platform-replay: ${error.message}\n`);
    process.exit(4);  // the tools' status for a failure that is no answer
  });
  worker.on('exit', (status) => process.exit(status));
}

function runModule() {
  const createModule = require(path.join(__dirname, 'platform-replay-module.js'));
  createModule({
    arguments: workerData.argv,
    thisProgram: __filename,
    // Given here, the module is not fetched: emscripten's loader would take Node's fetch for
    // a browser's.
    wasmBinary: fs.readFileSync(path.join(__dirname, 'platform-replay-module.wasm')),
    platformShared: workerData.control,
    platformInput: workerData.input,
    platformPort: parentPort,
    platformClosed: workerData.closed,
  });
}

if (isMainThread) {
  runTool();
} else {
  runModule();
}
