// The lab's searches ("Solve from here") in a Web Worker, lab-solve-worker.js, so that the
// page's frames go on while one runs. web/lab_solve_job.cpp hands a search over and reads its
// progress and its end from here; a stop ends the worker at once, and the next search starts
// a fresh one.
'use strict';

window.platformLabSolver = (module) => {
  let worker = null;
  const solver = {frame: 0, states: 0, ended: null, running: false};
  const end = (ended) => {
    solver.ended = ended;
    solver.running = false;
  };
  const failed = (text) => end({end: 0, proven: 0, found: false, keys: new Uint8Array(0),
    failure: text});
  const fresh = () => {
    const started = new Worker('lab-solve-worker.js');
    started.onmessage = ({data}) => {
      if (started !== worker) {
        return;
      }
      if (data.progress !== undefined) {
        solver.frame = data.progress.frame;
        solver.states = data.progress.states;
        return;
      }
      if (solver.running) {
        if (data.end !== undefined) {
          end(data.end);
        } else {
          failed(data.failure);
        }
      }
      // A worker whose module has failed runs nothing more.
      if (data.failure !== undefined || data.end?.failure) {
        started.terminate();
        worker = null;
      }
    };
    // A worker that could not start or stopped on an error: the search ends with its reason.
    started.onerror = (event) => {
      event.preventDefault();
      if (started === worker) {
        worker = null;
        if (solver.running) {
          failed(`the search stopped: ${event.message || 'its worker failed'}`);
        }
      }
    };
    return started;
  };
  solver.start = (levelPath, start, goal, from, maxFrames) => {
    worker ??= fresh();
    const level = module.FS.readFile(levelPath, {encoding: 'utf8'});
    module.FS.unlink(levelPath);
    Object.assign(solver, {frame: 0, states: 0, ended: null, running: true});
    worker.postMessage({level, start, goal, from, maxFrames});
  };
  solver.stop = () => {
    worker?.terminate();
    worker = null;
    Object.assign(solver, {ended: null, running: false});
  };
  solver.collected = () => {
    solver.ended = null;
  };
  return solver;
};
