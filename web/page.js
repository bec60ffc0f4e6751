// The page around the game: the canvas, the close-request button, the status line and a log
// of every level frame (the replay tool's CSV rows, with the page time each arrived at).
(() => {
  'use strict';

  const canvas = document.getElementById('canvas');
  const statusLine = document.getElementById('status');
  const closeButton = document.getElementById('close');
  const frameCounter = document.getElementById('frame');

  const phaseTexts = {
    waiting: 'Waiting screen. Press the button to start level one.',
    level: 'Level one. Press the button to end it.',
    ended: 'Level one has ended.',
  };

  // Read by the page's tests: one entry per level frame, in order.
  window.platformFrames = [];

  // Arrows and space play the game; they must not scroll the page or press the button.
  const gameKeys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space']);
  window.addEventListener('keydown', (event) => {
    if (gameKeys.has(event.code)) {
      event.preventDefault();
    }
  }, {capture: true});

  closeButton.addEventListener('click', () => {
    window.Module._platformRequestClose();
    canvas.focus();
  });
  canvas.addEventListener('pointerdown', () => canvas.focus());

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    setStatus: (text) => {
      if (text) {
        statusLine.textContent = text;
      }
    },
    onPhase: (phase) => {
      document.body.dataset.phase = phase;
      statusLine.textContent = phaseTexts[phase] || phase;
      closeButton.disabled = phase === 'ended';
    },
    onFrame: (row) => {
      window.platformFrames.push({row, time: performance.now()});
      const frame = String(window.platformFrames.length);
      frameCounter.textContent = frame;
      frameCounter.dataset.frame = frame;
    },
  };

  canvas.focus();
})();
