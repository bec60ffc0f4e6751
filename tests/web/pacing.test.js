// The game page's pacing: one level frame per display frame where the display refreshes at
// 62.5 Hz or less, as the desktop game runs under vertical sync, and the 16 ms step where it
// refreshes faster. The deadlines and the displays of 60 and 120 Hz run on a clock the test
// moves, so that they hold however busy the machine is; the browser's own display, in real time.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const support = require('./support.js');

const testTimeout = 120000;  // ms for one test, launching pages on a loaded machine included
const framePeriod = 16;      // ms: the time step, and the period of Playwright's clock's display
const steadyFrames = 60;     // frames of the paced run on the test's clock
const displayRun = 2000;     // ms of the test's clock the level runs on a display of the test's
const realFrames = 90;       // level frames watched in real time

const pages = support.pagesAndBrowser();

// The page's frame times, in ms of its clock, and the gaps between them.
async function frameTimes(page) {
  return page.evaluate(() => window.platformFrames.map((frame) => frame.time));
}

function gaps(times) {
  return times.slice(1).map((time, i) => time - times[i]);
}

// Holds the page's next level frame back until `lateBy` ms after it was due, one period after
// the last one, by moving the paused clock on at once.
async function stallNextFrame(page, lateBy) {
  const [last, now] =
      await page.evaluate(() => [window.platformFrames.at(-1).time, performance.now()]);
  await page.clock.fastForward(last + framePeriod - now + lateBy);
}

// How many level frames each display frame of the level showed, from the one the level began
// in to the last one logged.
async function framesPerDisplayFrame(page) {
  const display = await page.evaluate(() => window.platformDisplay);
  const first = display.findIndex((entry, i) => entry.frames === 0 && display[i + 1]?.frames > 0);
  assert.ok(first >= 0, 'the level began in a display frame that was logged');
  return display.slice(first + 1).map((entry, i) => entry.frames - display[first + i].frames);
}

async function startLevelOnClock(page) {
  await page.click('#close');
  await support.runClockUntil(page, 'level');
}

test('the page\'s pacer sleeps to a deadline one period after the last, on a clock the test moves',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url, {clock: true});
      const {page} = session;
      // The page's time passes only as the test says, however busy the machine. Its display
      // refreshes every 16 ms, at 62.5 Hz: every display frame shows a frame.
      await startLevelOnClock(page);
      await page.clock.runFor(steadyFrames * framePeriod);
      const steady = await frameTimes(page);
      assert.ok(steady.length >= steadyFrames, `${steady.length} frames`);
      // Each deadline is one period, 16.0000008 ms, after the one before; a display frame
      // within a millisecond of it counts: 16 ms apart, never 32.
      assert.deepEqual(gaps(steady), new Array(steady.length - 1).fill(framePeriod));

      // Late by less than a period: the next frame catches up, back on the old deadlines.
      await stallNextFrame(page, framePeriod / 2);
      await page.clock.runFor(4 * framePeriod);
      const caughtUp = (await frameTimes(page)).slice(steady.length);
      const last = steady[steady.length - 1];
      const late = caughtUp[0] - last;
      assert.ok(late > framePeriod && late < 2 * framePeriod, `the late frame after ${late} ms`);
      assert.deepEqual(caughtUp.slice(1).map((time) => time - last),
          [2, 3, 4, 5].map((periods) => periods * framePeriod), 'back on the old deadlines');

      // Late by more than a period: one frame follows at the next display frame and the
      // deadlines start afresh from it, instead of the missed frames running one per display
      // frame until they have caught up.
      const before = await frameTimes(page);
      await stallNextFrame(page, 3 * framePeriod);
      await page.clock.runFor(6 * framePeriod);
      const afresh = gaps((await frameTimes(page)).slice(before.length - 1));
      assert.ok(afresh.length >= 5 && afresh[0] > 2 * framePeriod, `the late frame: ${afresh}`);
      assert.ok(afresh[1] < framePeriod, `the next frame at the next display frame: ${afresh}`);
      assert.deepEqual(afresh.slice(2), new Array(afresh.length - 2).fill(framePeriod),
          `a period apart again: ${afresh}`);
      support.expectNoErrors(session);
      await session.context.close();
    });

test('on a 60 Hz display every display frame shows one level frame, as under vsync',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url, {clock: true, display: 60});
      const {page} = session;
      await startLevelOnClock(page);
      await page.clock.runFor(displayRun);
      const shown = await framesPerDisplayFrame(page);
      // 60 display frames a second, each with its frame: none is left out, none shown twice.
      assert.ok(shown.length >= displayRun * 60 / 1000 - 1, `${shown.length} display frames`);
      assert.deepEqual(shown, new Array(shown.length).fill(1));
      support.expectNoErrors(session);
      await session.context.close();
    });

test('on a 120 Hz display the level runs 62.5 frames a second, one at most per display frame',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url, {clock: true, display: 120});
      const {page} = session;
      await startLevelOnClock(page);
      await page.clock.runFor(displayRun);
      const shown = await framesPerDisplayFrame(page);
      assert.ok(shown.every((frames) => frames <= 1), `frames per display frame: ${shown}`);
      const times = await frameTimes(page);
      const span = times[times.length - 1] - times[0];
      // A frame every 16 ms, each on the first display frame at or after its deadline.
      assert.ok(span >= displayRun - 2 * framePeriod, `${span} ms of frames`);
      assert.ok(Math.abs(times.length - 1 - span / framePeriod) <= 1,
          `${times.length} frames in ${span} ms`);
      support.expectNoErrors(session);
      await session.context.close();
    });

// The browser's own display, in real time on a machine that may be busy: headless Chromium's
// refreshes at 60 Hz. The exact rule is checked above on the test's clock; here, only that no
// display frame shows two level frames and that most show one, since a busy machine may make the
// page miss a display frame now and then.
test('in real time on the browser\'s 60 Hz display, one level frame per display frame',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url, {display: 0});
      const {page} = session;
      await support.startLevel(page);
      await support.waitForFrames(page, realFrames);
      const display = await page.evaluate(() => window.platformDisplay.map((entry) => entry.time));
      const periods = gaps(display).sort((a, b) => a - b);
      const median = periods[Math.floor(periods.length / 2)];
      assert.ok(median > framePeriod, `the display refreshes every ${median} ms`);
      const shown = await framesPerDisplayFrame(page);
      assert.ok(shown.length >= realFrames - 1, `${shown.length} display frames`);
      // On a failure, the display frames' times say which came early or late.
      const times = display.slice(-shown.length).map((time) => time.toFixed(1)).join(' ');
      assert.ok(shown.every((count) => count <= 1), `display frames at ${times}: ${shown}`);
      const once = shown.filter((count) => count === 1).length;
      assert.ok(once >= 0.8 * shown.length, `${once} of ${shown.length} display frames at ${times}`);
      support.expectNoErrors(session);
      await session.context.close();
    });
