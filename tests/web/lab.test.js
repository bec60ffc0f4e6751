// The lab's page in headless Chromium: a run shared as a link and opened again, its files in
// and out against the native platform-replay, the lab's controls in the page, and links that
// cannot be read.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');
const zlib = require('node:zlib');
const support = require('./support.js');

const testTimeout = 180000;  // ms for one test, launching pages on a loaded machine included
const stateTimeout = 60000;  // ms for the lab to reach a frame or a mode
const keyHeld = 100;         // ms a key typed into the panel is held
const settle = 500;          // ms for an edit's re-play of the take to be taken
const levelFile = path.resolve(__dirname, '../../levels/tile-floor.tmj');
const goldenScript = path.resolve(__dirname, '../replay/golden/power-up.script');
const goldenTrace = path.resolve(__dirname, '../replay/golden/power-up.csv');

// Where the lab's panel has its controls, in the canvas's pixels, as the desktop lab's
// end-to-end tests click them (tests/lab/lab_session_test.cpp).
const parametersTab = {x: 760, y: 383};
const gravityField = {x: 700, y: 567};
const timeline = {x: 900, y: 100};
const floatingBlock = {x: 360, y: 320};  // level one's, in the game's view at camera 0

const pages = support.pagesAndBrowser();

async function openLab(address) {
  const session = await support.openGame(pages.browser, address,
      {phase: 'running', viewport: {width: 1280, height: 1100}});
  await session.page.focus('#canvas');
  return session;
}

function labState(page) {
  return page.evaluate(() => ({...window.platformLab, messages: [...window.platformLab.messages]}));
}

// Waits until the lab's state passes `check` (a function of it, run in the page).
function waitForLab(page, check, argument) {
  return page.waitForFunction(check, argument, {timeout: stateTimeout, polling: 'raf'});
}

function waitForFrame(page, frame) {
  return waitForLab(page, (wanted) => window.platformLab.frame >= wanted, frame);
}

async function pause(page) {
  await page.keyboard.press('p');
  await waitForLab(page, () => window.platformLab.mode === 'paused');
  // The state of the tick after the pause, with no frame played since.
  await page.waitForTimeout(100);
  return labState(page);
}

// Presses a lab key and waits for the frame shown to become `frame`.
async function pressTo(page, key, frame) {
  await page.keyboard.press(key);
  await waitForLab(page, (wanted) => window.platformLab.frame === wanted, frame);
}

// Clicks the panel at `at`, in the canvas's pixels, as a hand does: over it first, the button
// held over a few frames. The panel takes the mouse's place and buttons as each frame begins.
async function clickPanel(page, at) {
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + at.x, box.y + at.y);
  await page.waitForTimeout(keyHeld);
  await page.mouse.down();
  await page.waitForTimeout(keyHeld);
  await page.mouse.up();
  await page.waitForTimeout(keyHeld);
}

// Drops a file called `name` holding `text` on the page, as a hand drops one.
function dropFile(page, name, text) {
  return page.evaluate(([fileName, contents]) => {
    const files = new DataTransfer();
    files.items.add(new File([contents], fileName));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true}));
  }, [name, text]);
}

async function copyLink(page) {
  await page.evaluate(() => {
    document.getElementById('link').value = '';
  });
  await page.click('#copy-link');
  await page.waitForFunction(() => document.getElementById('link').value !== '', null,
      {timeout: stateTimeout});
  const link = await page.inputValue('#link');
  await page.focus('#canvas');
  return link;
}

// Downloads one of the lab's files by its button; its name and text.
async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  const text = fs.readFileSync(await file.path(), 'utf8');
  await page.focus('#canvas');
  return {name: file.suggestedFilename(), text};
}

// Runs a native program in `cwd`; its status and outputs.
function runProgram(file, args, cwd) {
  const {execFile} = require('node:child_process');
  return new Promise((resolve) => {
    execFile(file, args, {cwd, maxBuffer: 64 * 1024 * 1024},
        (error, stdout, stderr) => resolve({status: error?.code ?? 0, stdout, stderr}));
  });
}

function runNative(args, cwd) {
  return runProgram(...support.replayCommand('native', args), cwd);
}

test('a run on a level from a file, copied as a link, opens in another page at the same frame ' +
    'and state; its downloaded trace is platform-replay\'s CSV for its script and level',
{timeout: testTimeout}, async () => {
  const first = await openLab(`${pages.url}lab.html`);
  const page = first.page;
  await page.setInputFiles('#open', levelFile);
  await waitForLab(page, () =>
    window.platformLab.messages.some((text) => text.startsWith('opened the level')));
  await page.focus('#canvas');
  // Live from frame 0 on the level: run right, jump, run on; then a few frames back.
  await page.keyboard.press('p');
  await page.keyboard.down('ArrowRight');
  await waitForFrame(page, 40);
  await page.keyboard.down('Space');
  await waitForFrame(page, 45);
  await page.keyboard.up('Space');
  await waitForFrame(page, 90);
  await page.keyboard.up('ArrowRight');
  const paused = await pause(page);
  for (let back = 1; back <= 5; ++back) {
    await pressTo(page, 'b', paused.frame - back);
  }
  const shown = await labState(page);
  assert.equal(shown.frame, paused.frame - 5);
  const link = await copyLink(page);
  assert.match(link, /\/lab\.html#run=2\.[A-Za-z0-9_-]+$/);
  support.expectNoErrors(first);
  await first.context.close();

  const second = await openLab(link);
  const again = second.page;
  await waitForLab(again, (wanted) => window.platformLab.frame === wanted.frame &&
      window.platformLab.mode === 'paused', shown);
  const opened = await labState(again);
  assert.equal(opened.row, shown.row, 'the same state at the frame shown');
  assert.equal(opened.total, shown.total, 'the whole take');

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-lab-files-'));
  try {
    const script = await download(again, '#download-script');
    const level = await download(again, '#download-level');
    const trace = await download(again, '#download-trace');
    assert.deepEqual([script.name, level.name, trace.name],
        ['platform-lab.script', 'tile-floor.tmj', 'platform-lab.csv']);
    fs.writeFileSync(path.join(dir, script.name), script.text);
    fs.writeFileSync(path.join(dir, level.name), level.text);
    const native = await runNative(['--level', level.name, script.name], dir);
    assert.equal(native.status, 0, native.stderr);
    assert.equal(trace.text, native.stdout, 'the trace, byte for byte');
    assert.equal(trace.text.split('\n')[shown.frame] + '\n', shown.row, 'the row of the frame');
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  support.expectNoErrors(second);
  await second.context.close();
});

test('a script dropped on the page is opened, read-only at frame 0, and plays as platform-replay',
    {timeout: testTimeout}, async () => {
      const session = await openLab(`${pages.url}lab.html`);
      const {page} = session;
      const script = fs.readFileSync(goldenScript, 'utf8');
      await dropFile(page, 'power-up.script', script);
      await waitForLab(page, () => window.platformLab.mode === 'paused' &&
          window.platformLab.frame === 0 && window.platformLab.total > 0);
      const golden = fs.readFileSync(goldenTrace, 'utf8').trim().split('\n');
      await pressTo(page, 'End', golden.length - 1);
      assert.equal((await labState(page)).row, `${golden[golden.length - 1]}\n`);
      support.expectNoErrors(session);
      await session.context.close();
    });

test('the lab\'s controls in the page: pause, step back and forward, seek, a parameter change, ' +
    'an edit of the level undone',
    {timeout: testTimeout}, async () => {
      const session = await openLab(`${pages.url}lab.html`);
      const {page} = session;
      await waitForFrame(page, 60);
      const paused = await pause(page);
      assert.equal(paused.total, paused.frame, 'live to the last frame');
      await pressTo(page, 'b', paused.frame - 1);
      await pressTo(page, 'n', paused.frame);
      await pressTo(page, 'Home', 0);
      await pressTo(page, 'End', paused.total);
      // The timeline: a click in its middle shows a frame from the middle of the take.
      await clickPanel(page, timeline);
      await waitForLab(page, (total) => window.platformLab.frame > total / 4 &&
          window.platformLab.frame < 3 * total / 4, paused.total);
      await pressTo(page, 'End', paused.total);

      // Gravity doubled, then live again from the last frame.
      await clickPanel(page, parametersTab);
      await clickPanel(page, gravityField);
      // Each key held over a few frames and let go as long: the panel sees a key only by what
      // is held when a frame begins.
      for (const key of ['End', 'Backspace', 'Backspace', 'Backspace', '1', '6', '0', '0',
        'Enter']) {
        await page.keyboard.press(key, {delay: keyHeld});
        await page.waitForTimeout(keyHeld);
      }
      await page.focus('#canvas');
      await page.keyboard.press('p');
      await waitForFrame(page, paused.total + 20);
      await pause(page);
      const script = await download(page, '#download-script');
      assert.match(script.text, /\nset gravity 1600\n/, script.text);

      // An edit of the level under the take: edit mode, the floating block selected and
      // deleted, then the deletion undone.
      const objects = async () => {
        const level = JSON.parse((await download(page, '#download-level')).text);
        return level.layers.flatMap((layer) => layer.objects ?? [])
            .filter((object) => [object.type, object.class].includes('block')).length;
      };
      const blocks = await objects();
      await page.keyboard.press('e');
      await clickPanel(page, floatingBlock);
      await page.keyboard.press('Delete', {delay: keyHeld});
      await page.waitForTimeout(settle);
      assert.equal(await objects(), blocks - 1, 'the block deleted');
      await page.keyboard.press('Control+z', {delay: keyHeld});
      await page.waitForTimeout(settle);
      assert.equal(await objects(), blocks, 'the deletion undone');
      support.expectNoErrors(session);
      await session.context.close();
    });

test('a link cut short, changed or from a newer lab says so in one line and opens a lab that ' +
    'works', {timeout: testTimeout}, async () => {
  const session = await openLab(`${pages.url}lab.html`);
  await waitForFrame(session.page, 30);
  await pause(session.page);
  const link = await copyLink(session.page);
  await session.context.close();
  const [address, data] = link.split('#run=2.');
  const middle = Math.floor(data.length / 2);
  const changed = data.slice(0, middle) + (data[middle] === 'A' ? 'B' : 'A') +
      data.slice(middle + 1);
  const cases = [
    {name: 'cut short', fragment: `#run=2.${data.slice(0, middle)}`,
      message: 'This link cannot be read: it has been cut short or changed. The lab starts as new.'},
    {name: 'changed', fragment: `#run=2.${changed}`,
      message: 'This link cannot be read: it has been cut short or changed. The lab starts as new.'},
    {name: 'newer', fragment: `#run=3.${data}`,
      message: 'This link is from a newer lab (its format 3; this one reads 2) and cannot be ' +
          'read here. The lab starts as new.'},
  ];
  for (const {name, fragment, message} of cases) {
    const opened = await openLab(`${address}${fragment}`);
    const state = await labState(opened.page);
    assert.deepEqual(state.messages, [message], name);
    assert.equal(await opened.page.textContent('#status'), message, name);
    // A new lab, live: held keys play frames.
    await opened.page.keyboard.down('ArrowRight');
    await waitForLab(opened.page, () => window.platformLab.row.split(',')[1] === 'R');
    await opened.page.keyboard.up('ArrowRight');
    assert.equal((await labState(opened.page)).mode, 'live', name);
    support.expectNoErrors(opened);
    await opened.context.close();
  }
});

// A link as a lab of `version` writes it, made here from the run's JSON.
function linkTo(version, run) {
  const data = zlib.deflateSync(Buffer.from(JSON.stringify(run))).toString('base64url');
  return `${pages.url}lab.html#run=${version}.${data}`;
}

test('a link of the format before opens; one past its take\'s end says so and shows the last ' +
    'frame', {timeout: testTimeout}, async () => {
  const script = '60 -\n30 R\n';
  const past = 'is past the end of its take, which has 90 frames; the lab shows the last.';
  const cases = [
    {name: 'format 1', link: linkTo(1, {script, frame: 50}), frame: 50,
      messages: ['The lab is running.']},
    {name: 'frame 500', link: linkTo(2, {script, frame: 500, rerecords: 0}), frame: 90,
      messages: [`This link's frame 500 ${past}`]},
    {name: 'frame 2^53 - 1', link: linkTo(2, {script, frame: Number.MAX_SAFE_INTEGER}),
      frame: 90, messages: [`This link's frame ${Number.MAX_SAFE_INTEGER} ${past}`]},
  ];
  for (const {name, link, frame, messages} of cases) {
    const session = await openLab(link);
    await waitForLab(session.page, (wanted) => window.platformLab.frame === wanted &&
        window.platformLab.mode === 'paused', frame);
    const state = await labState(session.page);
    assert.equal(state.total, 90, name);
    assert.deepEqual(state.messages, messages, name);
    support.expectNoErrors(session);
    await session.context.close();
  }
});

test('a link keeps the take\'s rerecords, and an edited level one under the file name it ' +
    'downloads as', {timeout: testTimeout}, async () => {
  const first = await openLab(`${pages.url}lab.html`);
  const page = first.page;
  await waitForFrame(page, 40);
  await pause(page);
  // The floating block deleted in edit mode.
  await page.keyboard.press('e');
  await clickPanel(page, floatingBlock);
  await page.keyboard.press('Delete', {delay: keyHeld});
  await page.waitForTimeout(settle);
  await page.keyboard.press('e');
  // A re-record: three frames back, then played on from there.
  const paused = await labState(page);
  for (let back = 1; back <= 3; ++back) {
    await pressTo(page, 'b', paused.frame - back);
  }
  await page.keyboard.press('p');
  await waitForFrame(page, paused.frame + 10);
  await pause(page);
  const made = await labState(page);
  assert.equal(made.rerecords, 1, 'one rerecord made');
  const level = await download(page, '#download-level');
  assert.equal(level.name, 'level-one.tmj');
  const link = await copyLink(page);
  await first.context.close();

  const second = await openLab(link);
  const again = second.page;
  await waitForLab(again, (wanted) => window.platformLab.frame === wanted, made.frame);
  assert.equal((await labState(again)).rerecords, 1, 'the rerecord in the link');
  const script = await download(again, '#download-script');
  assert.match(script.text, /^# \d+ frames, 1 rerecords\.$/m);
  const reopened = await download(again, '#download-level');
  assert.deepEqual([reopened.name, reopened.text], [level.name, level.text]);
  support.expectNoErrors(second);
  await second.context.close();
});

// A script of `frames` frames, one marker a frame with a label of random letters: a take whose
// link deflate cannot make short.
function markedScript(frames) {
  let state = 0x2545f491;
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';
  let script = '';
  for (let frame = 0; frame < frames; ++frame) {
    let label = '';
    for (let i = 0; i < 64; ++i) {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      label += letters[(state >>> 0) % letters.length];
    }
    script += `1 R\nmark ${label}\n`;
  }
  return script;
}

test('a link longer than the browser opens is not made: the page says so and offers the script; ' +
    'leaving asks while the take is in no file', {timeout: testTimeout}, async () => {
  const frames = 40000;
  const session = await openLab(`${pages.url}lab.html`);
  const {page} = session;
  await dropFile(page, 'marked.script', markedScript(frames));
  await waitForLab(page, (wanted) => window.platformLab.total === wanted, frames);
  await page.click('#copy-link');
  await waitForLab(page, () => window.platformLab.messages.at(-1).startsWith('The link to'));
  const said = (await labState(page)).messages.at(-1);
  assert.match(said, /^The link to frame 0 would be [\d,]+ characters long, more than the 2,097,152 a browser opens, so it is not made: download the script/);
  assert.equal(await page.inputValue('#link'), '', 'no link in the field');
  assert.equal(new URL(page.url()).hash, '', 'none in the address');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'download-script');

  // Frames past the end of the opened script: a take in no file.
  await page.focus('#canvas');
  await pressTo(page, 'End', frames);
  await page.keyboard.press('p');
  await waitForFrame(page, frames + 10);
  await pause(page);
  const dialogs = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.type());
    dialog.dismiss();
  });
  await page.close({runBeforeUnload: true});
  await page.waitForTimeout(settle);
  assert.deepEqual(dialogs, ['beforeunload'], 'asked before the take is lost');
  assert.equal(page.isClosed(), false, 'still open once the user said to stay');
  // Downloaded, the take is in a file: leaving is not held up.
  await download(page, '#download-script');
  const held = await page.evaluate(() => {
    const leaving = new Event('beforeunload', {cancelable: true});
    window.dispatchEvent(leaving);
    return leaving.defaultPrevented;
  });
  assert.equal(held, false, 'not asked once the script is downloaded');
  support.expectNoErrors(session);
  await session.context.close();
});

test('the lab\'s messages name a file given to the page as it was chosen', {timeout: testTimeout},
    async () => {
      const session = await openLab(`${pages.url}lab.html`);
      const {page} = session;
      const cases = [
        {name: 'my take.script', text: '60 -\n30 R\n',
          message: 'opened \'my take.script\': 90 frames, read-only at frame 0'},
        {name: 'garbage.script', text: 'garbage\n', message: /^garbage\.script:1: /},
      ];
      for (const {name, text, message} of cases) {
        const before = (await labState(page)).messages.length;
        await dropFile(page, name, text);
        await waitForLab(page, (count) => window.platformLab.messages.length > count, before);
        const said = (await labState(page)).messages.at(-1);
        if (typeof message === 'string') {
          assert.equal(said, message, name);
        } else {
          assert.match(said, message, name);
        }
      }
      await session.context.close();
    });

// The Level tab's "Solve from here": its goal field, and the row of its button, which is "Stop
// the search" with the progress beside it while one runs.
const levelTab = {x: 903, y: 383};
const goalField = {x: 780, y: 433};
const solveButton = {x: 700, y: 456};
const solveRow = {x: 644, y: 446, width: 530, height: 21};
const takeAnswerButton = {x: 960, y: 456};
const emptyPanel = {x: 900, y: 600};
const pageAnswer = 10000;  // ms the page has to answer while a search runs
const longestGap = 400;    // ms a display frame may be held up meanwhile, on a busy machine

// Types `text` into the panel's field at `at`, in place of what it held.
async function typeInPanel(page, at, text) {
  await clickPanel(page, at);
  for (const key of ['End', ...Array(40).fill('Backspace'), ...text]) {
    await page.keyboard.press(key, {delay: keyHeld / 4});
  }
  await page.waitForTimeout(keyHeld);
  await page.focus('#canvas');
}

// The row's picture, with the pointer away from its buttons.
async function solveRowPicture(page) {
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + emptyPanel.x, box.y + emptyPanel.y);
  await page.waitForTimeout(keyHeld);
  return page.screenshot({clip: {...solveRow, x: box.x + solveRow.x, y: box.y + solveRow.y}});
}

// Over `period` ms: the display frames the page got, the longest time between two of them (ms),
// and the lab's own frames, each reported to the page as it ends; null when the page did not
// answer in time.
function pace(page, period) {
  const counted = page.evaluate((ms) => new Promise((resolve) => {
    let display = 0;
    let lab = 0;
    const report = window.Module.onLabState;
    window.Module.onLabState = (...state) => {
      ++lab;
      report(...state);
    };
    const started = performance.now();
    let last = started;
    let longestGap = 0;
    const tick = () => {
      ++display;
      const now = performance.now();
      longestGap = Math.max(longestGap, now - last);
      last = now;
      if (now - started < ms) {
        requestAnimationFrame(tick);
      } else {
        window.Module.onLabState = report;
        resolve({display, lab, longestGap});
      }
    };
    requestAnimationFrame(tick);
  }), period);
  return Promise.race([counted, new Promise((resolve) => setTimeout(() => resolve(null),
      period + pageAnswer))]);
}

test('a search runs beside the page: its frames keep their pace, the progress line moves, Stop ' +
    'ends it at once; a short search then gives platform-solve\'s answer', {timeout: testTimeout},
async () => {
  const session = await openLab(`${pages.url}lab.html`);
  const {page} = session;
  await waitForFrame(page, 60);
  const paused = await pause(page);
  const script = await download(page, '#download-script');
  await clickPanel(page, levelTab);
  const idleRow = await solveRowPicture(page);
  const before = await pace(page, 1000);

  // A search of more than a minute, stopped after a few seconds.
  await typeInPanel(page, goalField, 'touch 5');
  await clickPanel(page, solveButton);
  const during = await pace(page, 2000);
  assert.notEqual(during, null, 'the page answers while the search runs');
  // At least half the pace of before: the page's display frames, and the lab's, which it
  // plays at the display's pace while a search runs.
  for (const kind of ['display', 'lab']) {
    assert.ok(during[kind] >= before.display, `${kind} frames: ${during[kind]} in 2 s during ` +
        `the search, ${before.display} display frames in 1 s before`);
  }
  assert.ok(during.longestGap < longestGap, `a display frame held up ${during.longestGap} ms`);
  const progress = [await solveRowPicture(page)];
  await page.waitForTimeout(1500);
  progress.push(await solveRowPicture(page));
  assert.notDeepEqual(progress[0], idleRow, 'the row shows the search');
  assert.notDeepEqual(progress[1], progress[0], 'the progress line moves');
  const stopped = Date.now();
  await clickPanel(page, solveButton);
  await waitForLab(page, () => !window.Module.labSolver.running);
  assert.ok(Date.now() - stopped < 2000, `stopped in ${Date.now() - stopped} ms`);
  await page.waitForTimeout(keyHeld);
  assert.deepEqual(await solveRowPicture(page), idleRow, 'Solve from here again');

  // From the same frame, a short search; its answer taken as the take.
  const goal = 'touch 2';
  await typeInPanel(page, goalField, goal);
  await clickPanel(page, solveButton);
  await waitForLab(page, () => !window.Module.labSolver.running);
  await page.waitForTimeout(settle);
  await clickPanel(page, takeAnswerButton);
  await waitForLab(page, (frame) => window.platformLab.total > frame, paused.frame);
  const trace = await download(page, '#download-trace');

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-lab-solve-'));
  try {
    fs.writeFileSync(path.join(dir, 'take.script'), script.text);
    const solver = path.join(support.nativeBuild, 'platform-solve');
    const solved = await runProgram(solver, ['--goal', goal, '--max-frames', '300', '--from',
      'take.script', '--out', 'answer.script'], dir);
    assert.equal(solved.status, 0, solved.stderr);
    const native = await runNative(['answer.script'], dir);
    assert.equal(native.status, 0, native.stderr);
    assert.equal(trace.text, native.stdout, 'the take with the answer, frame by frame');
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  support.expectNoErrors(session);
  await session.context.close();
});

test('a whole take\'s re-play after an edit runs beside the page: its frames keep their pace, ' +
    'and the take then plays as platform-replay plays it on the edited level',
{timeout: testTimeout}, async () => {
  const frames = 6000000;  // a re-play of a second or two in the worker
  const replayWatch = 5000;  // ms the page is watched from the edit on
  const script = `60 -\n${frames - 60} RJ\n`;
  const session = await openLab(`${pages.url}lab.html`);
  const {page} = session;
  await dropFile(page, 'long.script', script);
  await waitForLab(page, (wanted) => window.platformLab.total === wanted, frames);
  await page.waitForTimeout(settle);
  const before = await pace(page, 1000);

  // The floating block deleted in edit mode: the whole take is played again on the level,
  // watched from just before the deletion.
  await page.keyboard.press('e');
  await clickPanel(page, floatingBlock);
  const watch = pace(page, replayWatch);
  await page.keyboard.press('Delete', {delay: keyHeld});
  const during = await watch;
  assert.notEqual(during, null, 'the page answers while the take is played again');
  // At least half the pace of before, and no frame held up for long.
  assert.ok(during.display >= before.display * replayWatch / 1000 / 2, `${during.display} ` +
      `display frames in ${replayWatch} ms during the re-play, ${before.display} in 1 s before`);
  assert.ok(during.longestGap < longestGap, `a display frame held up ${during.longestGap} ms`);
  assert.ok(!await page.evaluate(() => window.Module.labReplayer.running),
      'the re-play ended within the watch');
  await waitForLab(page, () => !window.Module.labReplayer.running);
  await page.waitForTimeout(settle);
  await page.keyboard.press('e');
  await pressTo(page, 'End', frames);
  const last = (await labState(page)).row;

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-lab-replay-'));
  try {
    const level = await download(page, '#download-level');
    fs.writeFileSync(path.join(dir, 'long.script'), script);
    fs.writeFileSync(path.join(dir, level.name), level.text);
    const native = await runNative(['--last', '--level', level.name, 'long.script'], dir);
    assert.equal(native.status, 0, native.stderr);
    assert.equal(last, native.stdout.split('\n')[1] + '\n', 'the last frame on the edited level');
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  support.expectNoErrors(session);
  await session.context.close();
});

test('a long take\'s script and trace are written for download beside the page: its frames keep ' +
    'their pace, and the files are those platform-replay plays and prints',
{timeout: testTimeout}, async () => {
  const pairs = 1000000;  // keys changing every frame: a script of a line a frame to write
  const saveWatch = 5000;  // ms the page is watched from the click on
  const script = `60 -\nmark start\n${'1 R\n1 RJ\n'.repeat(pairs)}`;
  const frames = 60 + 2 * pairs;
  const session = await openLab(`${pages.url}lab.html`);
  const {page} = session;
  await dropFile(page, 'long.script', script);
  await waitForLab(page, (wanted) => window.platformLab.total === wanted, frames);
  await page.waitForTimeout(settle);

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-lab-saves-'));
  try {
    const files = {};
    for (const button of ['#download-script', '#download-trace']) {
      const watch = pace(page, saveWatch);
      const file = await download(page, button);
      const during = await watch;
      assert.notEqual(during, null, `the page answers while ${file.name} is written`);
      assert.ok(during.longestGap < longestGap,
          `a display frame held up ${during.longestGap} ms writing ${file.name}`);
      files[file.name] = file.text;
      fs.writeFileSync(path.join(dir, file.name), file.text);
    }
    fs.writeFileSync(path.join(dir, 'long.script'), script);
    // The trace, byte for byte, as the take and the saved script print it.
    for (const played of ['long.script', 'platform-lab.script']) {
      const native = await runNative(['--expect', 'platform-lab.csv', played], dir);
      assert.equal(native.status, 0, `${played}: ${native.stdout}${native.stderr}`);
    }
    assert.match(files['platform-lab.script'], /^60 -\nmark start\n1 R\n1 RJ\n/m);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  support.expectNoErrors(session);
  await session.context.close();
});

test('a download whose worker fails says so and keeps the take: the next one is written',
{timeout: testTimeout}, async () => {
  const script = '60 -\n30 R\n';
  const session = await openLab(`${pages.url}lab.html`);
  const {page} = session;
  await dropFile(page, 'short.script', script);
  await waitForLab(page, () => window.platformLab.total === 90);
  await page.route('**/lab-worker-module.js', (route) => route.abort());
  await page.click('#download-script');
  await page.waitForFunction(() => /could not be written/.test(
      document.getElementById('status').textContent), null, {timeout: stateTimeout});
  assert.match(await page.textContent('#status'),
      /^platform-lab\.script could not be written \(.+\); the take is kept in the lab\.$/);
  assert.equal((await labState(page)).total, 90, 'the take');

  await page.unroute('**/lab-worker-module.js');
  const file = await download(page, '#download-script');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-lab-saves-'));
  try {
    fs.writeFileSync(path.join(dir, 'short.script'), script);
    fs.writeFileSync(path.join(dir, file.name), file.text);
    const [native, saved] = await Promise.all(
        ['short.script', file.name].map((played) => runNative([played], dir)));
    assert.equal(saved.status, 0, saved.stderr);
    assert.equal(saved.stdout, native.stdout, 'the saved script plays the take');
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  await session.context.close();
});
