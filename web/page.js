// The page around the game: the canvas, the close-request and restart buttons, the status line,
// a log of every level frame (the replay tool's CSV rows, with the page time each arrived at)
// and its download.
(() => {
  'use strict';

  const canvas = document.getElementById('canvas');
  const statusLine = document.getElementById('status');
  const closeButton = document.getElementById('close');
  const restartButton = document.getElementById('restart');
  const downloadButton = document.getElementById('download');
  const frameCounter = document.getElementById('frame');

  const phaseTexts = {
    waiting: 'Waiting screen. Press the button to start level one.',
    level: 'Level one. Press the button to end it.',
    ended: 'Level one has ended.',
  };

  // Read by the page's tests: one entry per frame of the level played last, in order.
  window.platformFrames = [];
  let csvHeader = '';

  const showFrameCount = () => {
    const frame = String(window.platformFrames.length);
    frameCounter.textContent = frame;
    frameCounter.dataset.frame = frame;
  };

  // Arrows and space play the game; they must not scroll the page. Tab moves the focus, and
  // Enter and Space press the button that has it: those the game never sees, since SDL takes
  // every key it is given from the browser. A key the game saw go down also sees it go up.
  const gameKeys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space']);
  const pressKeys = new Set(['Enter', 'NumpadEnter', 'Space']);
  const keptFromGame = new Set();
  const onControl = () => document.activeElement !== canvas &&
      document.activeElement !== document.body && document.activeElement !== null;
  const keyListener = (event) => {
    if (event.type === 'keydown' && (event.code === 'Tab' ||
        (pressKeys.has(event.code) && onControl()))) {
      keptFromGame.add(event.code);
    }
    if (keptFromGame.has(event.code)) {
      if (event.type === 'keyup') {
        keptFromGame.delete(event.code);
      }
      event.stopPropagation();
      return;
    }
    if (gameKeys.has(event.code)) {
      event.preventDefault();
    }
  };
  for (const type of ['keydown', 'keypress', 'keyup']) {
    window.addEventListener(type, keyListener, {capture: true});
  }

  closeButton.addEventListener('click', () => {
    window.Module._platformRequestClose();
    canvas.focus();
  });
  restartButton.addEventListener('click', () => {
    window.Module.platformRestart?.();
    canvas.focus();
  });
  downloadButton.addEventListener('click', () => {
    const text = csvHeader + window.platformFrames.map((entry) => entry.row).join('');
    window.platformDownload(text, 'platform-frames.csv', 'text/csv');
  });
  canvas.addEventListener('pointerdown', () => canvas.focus());

  const fail = (text) => {
    document.body.dataset.phase = 'failed';
    statusLine.textContent = text;
    statusLine.classList.add('failure');
    closeButton.disabled = true;
  };

  window.platformLoad('index', {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    setStatus: (text) => {
      if (text && document.body.dataset.phase !== 'failed') {
        statusLine.textContent = text;
      }
    },
    onHeader: (header) => {
      csvHeader = header;
    },
    onPhase: (phase) => {
      document.body.dataset.phase = phase;
      statusLine.textContent = phaseTexts[phase] || phase;
      closeButton.disabled = phase === 'ended';
      restartButton.disabled = phase !== 'ended';
      if (phase === 'level') {
        window.platformFrames = [];
        showFrameCount();
      }
    },
    onFrame: (row) => {
      window.platformFrames.push({row, time: performance.now()});
      showFrameCount();
      downloadButton.disabled = false;
    },
  }, fail);

  canvas.focus();
})();
