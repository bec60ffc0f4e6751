// The page around the lab: its canvas, the status line, the frame shown, links to a run, and
// files in (a level or a script, by the picker or dropped on the page) and out (the take's
// script, its trace, the level). The lab itself is web/lab_main.cpp; the files pass through
// emscripten's memory file system.
(() => {
  'use strict';

  const canvas = document.getElementById('canvas');
  const statusLine = document.getElementById('status');
  const frameOutput = document.getElementById('frame');
  const totalOutput = document.getElementById('total');
  const modeOutput = document.getElementById('mode');
  const linkField = document.getElementById('link');
  const copyButton = document.getElementById('copy-link');
  const openInput = document.getElementById('open');
  const downloadButtons = {
    script: document.getElementById('download-script'),
    trace: document.getElementById('download-trace'),
    level: document.getElementById('download-level'),
  };

  // The requests of web/lab_main.cpp, by their numbers there.
  const requests = {openLevel: 1, openScript: 2, downloadScript: 3, downloadTrace: 4,
    downloadLevel: 5, link: 6};
  // A link's fragment: run=VERSION.DATA, DATA the run's JSON compressed with deflate and
  // written in base64url. A lab reads the versions up to its own; 2 added the rerecords, and
  // names the level by its file's name.
  const linkVersion = 2;
  // Characters of the longest address Chromium opens; a longer link opens a blank page.
  const longestLink = 2 * 1024 * 1024;
  const linkPattern = /^#run=(\d+)\.([A-Za-z0-9_-]*)$/;
  const levelFiles = /\.(tmj|json)$/i;

  // Read by the page's tests: the frame shown, the take's length, the mode and the frame's row
  // of the trace; and the messages, in order.
  window.platformLab = {frame: 0, total: 0, mode: 'loading', row: '', messages: []};

  const say = (text) => {
    statusLine.textContent = text;
    window.platformLab.messages.push(text);
  };

  // The lab's keys are the page's too: they reach it while the canvas or nothing has the
  // focus, and never while a control of the page has it (Tab, Enter and Space are the
  // control's then). A key the lab saw go down also sees it go up.
  const toLab = new Set();
  const onControl = () => document.activeElement !== canvas &&
      document.activeElement !== document.body && document.activeElement !== null;
  const keyListener = (event) => {
    if (event.type === 'keydown' && !onControl() && event.code !== 'Tab') {
      toLab.add(event.code);
    }
    if (!toLab.has(event.code)) {
      event.stopPropagation();
      return;
    }
    if (event.type === 'keyup') {
      toLab.delete(event.code);
    }
  };
  for (const type of ['keydown', 'keypress', 'keyup']) {
    window.addEventListener(type, keyListener, {capture: true});
  }
  canvas.addEventListener('pointerdown', () => canvas.focus());

  const bytesToBase64url = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };
  const base64urlToBytes = (text) => {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (character) => character.charCodeAt(0));
  };
  const through = async (bytes, stream) =>
    new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream))
        .arrayBuffer());

  // The run a link holds, or why it cannot be read.
  async function readLink(fragment) {
    const parts = linkPattern.exec(fragment);
    if (parts === null) {
      throw new Error('This link cannot be read: it is not a link to a run of the lab.');
    }
    const version = Number(parts[1]);
    if (version > linkVersion) {
      throw new Error(`This link is from a newer lab (its format ${version}; this one reads ` +
          `${linkVersion}) and cannot be read here.`);
    }
    let run;
    try {
      const json = await through(base64urlToBytes(parts[2]), new DecompressionStream('deflate'));
      run = JSON.parse(new TextDecoder('utf-8', {fatal: true}).decode(json));
    } catch (error) {
      throw new Error('This link cannot be read: it has been cut short or changed.');
    }
    const count = (value) => Number.isSafeInteger(value) && value >= 0;
    const fine = typeof run === 'object' && run !== null && typeof run.script === 'string' &&
        count(run.frame) && (run.rerecords === undefined || count(run.rerecords)) &&
        ['level', 'levelName', 'parameters'].every((key) =>
          run[key] === undefined || typeof run[key] === 'string');
    if (!fine) {
      throw new Error('This link cannot be read: it has been cut short or changed.');
    }
    return run;
  }

  async function makeLink(run) {
    const json = new TextEncoder().encode(JSON.stringify(run));
    const data = bytesToBase64url(await through(json, new CompressionStream('deflate')));
    return `${location.origin}${location.pathname}#run=${linkVersion}.${data}`;
  }

  const request = (kind, path = '') => window.Module.ccall('labRequest', null,
      ['number', 'string'], [kind, path]);

  // Files given to the lab, each in a folder of its own under the name it was chosen by (a
  // slash, which no file's name holds, as _), so that the lab's messages name it so.
  let opened = 0;
  async function openFile(file) {
    const kind = levelFiles.test(file.name) ? requests.openLevel : requests.openScript;
    const FS = window.Module.FS;
    const folder = `/in/${++opened}`;
    const path = `${folder}/${file.name.replace(/[/\0]/g, '_')}`;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (opened === 1) {
        FS.mkdir('/in');
      }
      FS.mkdir(folder);
      FS.writeFile(path, bytes);
    } catch (error) {
      say(`${file.name} could not be read: ${error.message}`);
      return;
    }
    request(kind, path);
  }

  // The take as it was last kept, in a link that opens, a downloaded script or a script
  // opened: its frames, rerecords and markers. Leaving the page asks first while the take
  // differs from it.
  let kept = null;
  let keepShown = true;  // the take the lab reports next is kept: a new take, or a link's
  const takeNow = () => {
    const {total, rerecords, marks} = window.platformLab;
    return `${total} ${rerecords} ${marks}`;
  };
  window.addEventListener('beforeunload', (event) => {
    if (window.platformLab.total > 0 && kept !== takeNow()) {
      event.preventDefault();
      event.returnValue = '';
    }
  });

  const module = {
    canvas,
    labSolver: null,
    labReplayer: null,
    labSaver: null,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    setStatus: (text) => {
      if (text && document.body.dataset.phase === undefined &&
          window.platformLab.messages.length === 0) {
        statusLine.textContent = text;
      }
    },
    onLabMessage: (text) => {
      if (text !== '') {
        say(text);
      }
    },
    onLabState: (frame, total, mode, row, rerecords, marks) => {
      Object.assign(window.platformLab, {frame, total, mode, row, rerecords, marks});
      if (keepShown) {
        kept = takeNow();
        keepShown = false;
      }
      if (document.body.dataset.phase !== 'running') {
        document.body.dataset.phase = 'running';
        for (const control of [copyButton, openInput, ...Object.values(downloadButtons)]) {
          control.disabled = false;
        }
        if (window.platformLab.messages.length === 0) {
          say('The lab is running.');
        }
      }
      frameOutput.textContent = String(frame);
      frameOutput.dataset.frame = String(frame);
      totalOutput.textContent = String(total);
      modeOutput.textContent = mode;
    },
    onLabDownload: (path, name) => {
      const bytes = window.Module.FS.readFile(path);
      window.Module.FS.unlink(path);
      window.platformDownload(bytes, name);
    },
    // The take as the lab reports it next is one the user has in a file.
    onLabTakeKept: () => {
      keepShown = true;
    },
    onLabLink: (scriptPath, levelPath, levelName, parameters, frame, rerecords) => {
      const FS = window.Module.FS;
      const run = {script: FS.readFile(scriptPath, {encoding: 'utf8'}), frame, rerecords};
      FS.unlink(scriptPath);
      if (levelPath !== '') {
        run.level = FS.readFile(levelPath, {encoding: 'utf8'});
        run.levelName = levelName;
        FS.unlink(levelPath);
      }
      if (parameters !== '') {
        run.parameters = parameters;
      }
      makeLink(run).then((url) => {
        if (url.length > longestLink) {
          say(`The link to frame ${frame} would be ${url.length.toLocaleString('en')} ` +
              `characters long, more than the ${longestLink.toLocaleString('en')} a browser ` +
              'opens, so it is not made: download the script (and the level) to keep the ' +
              'take, and open it here again by the picker or a drop.');
          downloadButtons.script.focus();
          return undefined;
        }
        kept = takeNow();
        history.replaceState(null, '', url);
        linkField.value = url;
        return navigator.clipboard.writeText(url).then(
            () => say(`The link to frame ${frame} is copied, and in the address bar.`),
            () => say(`The link to frame ${frame} is in the field and the address bar.`));
      }, (error) => say(`The link could not be made: ${error.message}`));
    },
  };

  module.labSolver = window.platformLabJobs(module, 'search');
  module.labReplayer = window.platformLabJobs(module, 're-play');
  // A download's script or trace, written in a worker: a failed one loses nothing of the take.
  module.labSaver = window.platformLabJobs(module, 'save', (ended, handed) => {
    if (ended.failure) {
      say(`${handed.name} could not be written (${ended.failure}); the take is kept in the lab.`);
      return;
    }
    window.platformDownload(ended.bytes, handed.name);
    if (!handed.trace) {
      kept = handed.kept;
    }
  });

  copyButton.addEventListener('click', () => request(requests.link));
  downloadButtons.script.addEventListener('click', () => request(requests.downloadScript));
  downloadButtons.trace.addEventListener('click', () => request(requests.downloadTrace));
  downloadButtons.level.addEventListener('click', () => request(requests.downloadLevel));
  openInput.addEventListener('change', () => {
    if (openInput.files.length > 0) {
      openFile(openInput.files[0]);
      openInput.value = '';
    }
    canvas.focus();
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (document.body.dataset.phase === 'running' && event.dataTransfer.files.length > 0) {
      openFile(event.dataTransfer.files[0]);
    }
  });
  // A link pasted in place of this one: the lab starts anew on its run.
  window.addEventListener('hashchange', () => location.reload());

  const fail = (text) => {
    document.body.dataset.phase = 'failed';
    statusLine.textContent = text;
    statusLine.classList.add('failure');
  };

  // The shared run, if the address holds one, is in the lab's files before it starts.
  const start = (run) => {
    if (run !== null) {
      module.labLink = {frame: run.frame, levelName: run.levelName ?? '',
        rerecords: run.rerecords ?? 0};
      module.preRun = [() => {
        const FS = module.FS;
        FS.mkdir('/link');
        FS.writeFile('/link/take.script', run.script);
        if (run.level !== undefined) {
          FS.writeFile('/link/level.tmj', run.level);
        }
        if (run.parameters !== undefined) {
          FS.writeFile('/link/parameters.txt', run.parameters);
        }
      }];
    }
    window.platformLoad('lab', module, fail);
  };
  if (location.hash === '') {
    start(null);
  } else {
    readLink(location.hash).then(start, (error) => {
      say(`${error.message} The lab starts as new.`);
      start(null);
    });
  }
  canvas.focus();
})();
