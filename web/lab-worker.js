// The lab's worker: the module lab-worker-module.js (web/lab_worker.cpp) runs each job the page
// posts, a search, a whole take's re-play or a download's script or trace, and posts back its
// progress and its end.
'use strict';

importScripts('lab-worker-module.js');

const ready = createLabWorkerModule({
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onAbort: (what) => postMessage({failure: `the job stopped: ${what}`}),
});

// Runs `run` with each of `arrays` copied into the module's memory, as its address and length:
// a take's arrays, and its markers' text, are far larger than the stack ccall copies arrays and
// strings onto.
function withArrays(module, arrays, run) {
  const addresses = arrays.map((bytes) => {
    const address = module._malloc(Math.max(bytes.length, 1));
    if (address === 0) {
      throw new Error('out of memory');
    }
    module.HEAPU8.set(bytes, address);
    return address;
  });
  try {
    run(...arrays.flatMap((bytes, i) => [addresses[i], bytes.length]));
  } finally {
    addresses.forEach((address) => module._free(address));
  }
}

onmessage = async ({data}) => {
  try {
    const module = await ready;
    const levelPath = '/level.tmj';
    module.FS.writeFile(levelPath, data.level);
    if (data.kind === 'search') {
      withArrays(module, [data.start], (...start) => module.ccall('solveRun', null,
          ['string', 'number', 'number', 'string', 'number', 'number'],
          [levelPath, ...start, data.goal, data.from, data.maxFrames]));
    } else if (data.kind === 'save') {
      const about = new TextEncoder().encode(data.about);
      withArrays(module, [data.keys, data.motions, data.motionOf, about], (...arrays) =>
        module.ccall('saveRun', null, ['string', ...arrays.map(() => 'number'), 'number'],
            [levelPath, ...arrays, data.trace ? 1 : 0]));
    } else {
      withArrays(module, [data.keys, data.motions, data.motionOf], (...arrays) =>
        module.ccall('replayRun', null, ['string', ...arrays.map(() => 'number')],
            [levelPath, ...arrays]));
    }
  } catch (error) {
    postMessage({failure: `the job stopped: ${error.message}`});
  }
};
