// The lab's search worker: the solver's module (lab-solve.js, from web/lab_solve_worker.cpp)
// runs each search the page posts, and posts back its progress and its end.
'use strict';

importScripts('lab-solve.js');

const ready = createSolveModule({
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onAbort: (what) => postMessage({failure: `the search stopped: ${what}`}),
});

onmessage = async ({data}) => {
  const module = await ready;
  const levelPath = '/level.tmj';
  module.FS.writeFile(levelPath, data.level);
  module.ccall('solveRun', null, ['string', 'array', 'number', 'string', 'number', 'number'],
      [levelPath, data.start, data.start.length, data.goal, data.from, data.maxFrames]);
};
