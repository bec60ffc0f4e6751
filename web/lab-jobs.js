// The lab's long jobs in Web Workers (lab-worker.js), so that the page's frames go on while one
// runs: a search ("Solve from here", web/lab_solve_job.cpp) and a whole take's re-play after an
// edit (web/lab_replay_job.cpp), and the script or trace of a download (web/lab_main.cpp), which
// `onEnd` is given as it ends, with the fields it was started with. Each kind has a worker of its own, started for its first job;
// the lab hands a job over and reads its progress and its end from here. A stop ends the worker
// at once, and the next job starts a fresh one.
'use strict';

window.platformLabJobs = (module, kind, onEnd) => {
  let worker = null;
  let handed = null;
  const job = {progress: {}, ended: null, running: false};
  const end = (ended) => {
    job.ended = ended;
    job.running = false;
    if (onEnd) {
      job.ended = null;
      onEnd(ended, handed);
    }
  };
  const failed = (text) => end({failure: text});
  const fresh = () => {
    const started = new Worker('lab-worker.js');
    started.onmessage = ({data}) => {
      if (started !== worker) {
        return;
      }
      if (data.progress !== undefined) {
        job.progress = data.progress;
        return;
      }
      if (job.running) {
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
    // A worker that could not start or stopped on an error: the job ends with its reason.
    started.onerror = (event) => {
      event.preventDefault();
      if (started === worker) {
        worker = null;
        if (job.running) {
          failed(`the ${kind} stopped: ${event.message || 'its worker failed'}`);
        }
      }
    };
    return started;
  };
  // Hands the job over: the level's map, which the lab wrote at `levelPath` (none for ''), and
  // `fields`.
  job.start = (levelPath, fields) => {
    worker ??= fresh();
    let level = '';
    if (levelPath !== '') {
      level = module.FS.readFile(levelPath, {encoding: 'utf8'});
      module.FS.unlink(levelPath);
    }
    handed = fields;
    Object.assign(job, {progress: {}, ended: null, running: true});
    worker.postMessage({kind, level, ...fields});
  };
  job.stop = () => {
    worker?.terminate();
    worker = null;
    Object.assign(job, {ended: null, running: false});
  };
  job.collected = () => {
    job.ended = null;
  };
  return job;
};
