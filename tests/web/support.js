// Shared helpers of the browser and Node tests: the build folders, the replay tools, the page
// server, the browser and pictures of the canvas.
'use strict';

const assert = require('node:assert/strict');
const {execFile} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before} = require('node:test');
const {PNG} = require('pngjs');
const {chromium} = require('playwright-core');
const {serve} = require('../../web/serve.js');

const root = path.resolve(__dirname, '../..');
const webBuild = process.env.PLATFORM_WEB_BUILD || path.join(root, 'build-web');
const nativeBuild = process.env.PLATFORM_NATIVE_BUILD || path.join(root, 'build');
const chromiumPath = process.env.PLATFORM_CHROMIUM || '/usr/bin/chromium';

const csvHeader =
    'frame,keys,posX,posY,velX,velY,onGround,hitCeiling,sprinting,sprintJump,powerTimer,cameraX\n';
const replayOutputLimit = 256 * 1024 * 1024;  // bytes of CSV a run may print
const replayTimeout = 240000;                  // ms for one replay run
const pageTimeout = 30000;                     // ms for the page to reach a phase or a frame
const clockStep = 16;                          // ms a paused page clock is moved on at a time

// The program and arguments that run the native tool or the Node build with `options`.
function replayCommand(kind, options) {
  return kind === 'native' ? [path.join(nativeBuild, 'platform-replay'), options] :
      [process.execPath, [path.join(webBuild, 'platform-replay.js'), ...options]];
}

// Runs the native tool or the Node build on a script; resolves to its status, its outputs and,
// with `picture`, the pixels of the level picture it drew (--png).
function runReplay(kind, scriptText, {picture = false} = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-web-'));
  const scriptPath = path.join(dir, 'keys.script');
  const picturePath = path.join(dir, 'level.png');
  fs.writeFileSync(scriptPath, scriptText);
  const options = picture ? ['--png', picturePath, scriptPath] : [scriptPath];
  const [file, args] = replayCommand(kind, options);
  const cwd = kind === 'native' ? nativeBuild : webBuild;
  return new Promise((resolve) => {
    execFile(file, args, {cwd, encoding: 'buffer', maxBuffer: replayOutputLimit,
      timeout: replayTimeout}, (error, stdout, stderr) => {
      const status = error ? (error.code ?? error.signal ?? 'failed') : 0;
      const pixels = picture && status === 0 ? PNG.sync.read(fs.readFileSync(picturePath)) : null;
      fs.rmSync(dir, {recursive: true, force: true});
      resolve({status, stdout, stderr: stderr.toString(), pixels});
    });
  });
}

// The script that holds, frame by frame, the keys the rows name.
function scriptFromRows(rows) {
  let script = '';
  let keys = null;
  let count = 0;
  for (const row of rows) {
    const rowKeys = row.split(',')[1];
    if (rowKeys !== keys && count > 0) {
      script += `${count} ${keys}\n`;
      count = 0;
    }
    keys = rowKeys;
    ++count;
  }
  if (count > 0) {
    script += `${count} ${keys}\n`;
  }
  return script;
}

// One CSV row as named fields, numbers where the CSV has numbers.
function parseRow(row) {
  const names = csvHeader.trim().split(',');
  const values = row.trim().split(',');
  return Object.fromEntries(
      names.map((name, i) => [name, i === 1 ? values[i] : Number(values[i])]));
}

async function startServer() {
  const server = await serve(webBuild, 0);
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

// The page server and one browser for a file's tests: started before the first and ended
// after the last; `url` and `browser` are set from then on.
function pagesAndBrowser() {
  const pages = {server: null, url: null, browser: null};
  before(async () => {
    Object.assign(pages, await startServer());
    pages.browser = await launchBrowser();
  });
  after(async () => {
    await pages.browser?.close();
    pages.server?.close();
  });
  return pages;
}

// Chromium with a home of its own: its crash reports, dconf's and Mesa's caches go to a
// temporary folder, removed once the browser has gone, instead of the user's home and caches.
async function launchBrowser() {
  const args = ['--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
  }
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-chromium-'));
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_STATE_HOME: path.join(home, 'state'),
  };
  const removeHome = () => fs.rmSync(home, {recursive: true, force: true});
  let browser;
  try {
    browser = await chromium.launch({executablePath: chromiumPath, args, env, timeout: 60000});
  } catch (error) {
    removeHome();
    throw error;
  }
  // Emitted once the browser's process has ended, closed or crashed.
  browser.on('disconnected', removeHome);
  return browser;
}

// Logs every display frame the page gets, in window.platformDisplay: its time and how many
// level frames the page had logged when it began (its display callbacks run in the order they
// were asked for, and this one asks first). With a period, in ms, the page's display is one of
// the test's, refreshing on the page's clock at that period instead of the browser's.
function watchDisplay({period}) {
  window.platformDisplay = [];
  if (period > 0) {
    window.requestAnimationFrame = (callback) => {
      const now = performance.now();
      // The next refresh strictly after now; a refresh's own time may read a hair below it.
      const next = (Math.floor(now / period + 1e-6) + 1) * period;
      return setTimeout(() => callback(next), next - now);
    };
  }
  const log = (time) => {
    window.platformDisplay.push({time, frames: window.platformFrames?.length ?? 0});
    window.requestAnimationFrame(log);
  };
  window.requestAnimationFrame(log);
}

// Opens a page of the build and waits for the waiting screen, or for `phase`. The session keeps every console
// message and uncaught page error. With `clock`, the page's clock is Playwright's, paused from
// before the page exists: its time, and so its timers, its display frames (every 16 ms) and the
// game's sleeps, move only as the test moves them (runClockUntil, page.clock.runFor). With
// `display`, the page's display frames are logged (watchDisplay); a rate in Hz, with `clock`,
// makes them the test's own at that rate.
async function openGame(browser, url, options = {}) {
  const viewport = options.viewport || {width: 800, height: 720};
  const context = await browser.newContext({viewport});
  if (options.clock) {
    // A clock that ran in real time first could set itself back while being paused.
    await context.clock.install({time: 0});
    await context.clock.pauseAt(0);
  }
  if (options.display !== undefined) {
    // After the clock's own script, whose display it replaces.
    await context.addInitScript(watchDisplay, {period: options.display ? 1000 / options.display : 0});
  }
  const page = await context.newPage();
  const session = {context, page, messages: [], pageErrors: []};
  page.on('console',
      (message) => session.messages.push({type: message.type(), text: message.text()}));
  page.on('pageerror', (error) => session.pageErrors.push(error.message));
  await page.goto(url);
  const phase = options.phase || 'waiting';
  if (options.clock) {
    await runClockUntil(page, phase);
  } else {
    await waitForPhase(page, phase);
  }
  return session;
}

// Moves a paused page clock on one frame's period at a time until the page reaches `phase`;
// the page's loading, which is not timed by its clock, may take a while of real time.
async function runClockUntil(page, phase) {
  const giveUp = Date.now() + pageTimeout;
  while (await currentPhase(page) !== phase) {
    assert.ok(Date.now() < giveUp, `the page did not reach the phase ${phase}`);
    await page.clock.runFor(clockStep);
  }
}

function currentPhase(page) {
  return page.evaluate(() => document.body.dataset.phase);
}

function waitForPhase(page, phase) {
  return page.waitForFunction((wanted) => document.body.dataset.phase === wanted, phase,
      {timeout: pageTimeout});
}

// Waits until the page has logged at least `count` level frames.
function waitForFrames(page, count) {
  return page.waitForFunction((wanted) => window.platformFrames.length >= wanted, count,
      {timeout: pageTimeout, polling: 'raf'});
}

async function frameCount(page) {
  return page.evaluate(() => window.platformFrames.length);
}

async function rows(page) {
  return page.evaluate(() => window.platformFrames.map((entry) => entry.row));
}

// Waits `count` more level frames than the page has logged now.
async function waitMoreFrames(page, count) {
  await waitForFrames(page, (await frameCount(page)) + count);
}

async function startLevel(page) {
  await page.click('#close');
  await waitForPhase(page, 'level');
}

function expectNoErrors(session) {
  const errors = session.messages.filter((message) => message.type === 'error');
  assert.deepEqual(errors, [], 'console errors');
  assert.deepEqual(session.pageErrors, [], 'page errors');
}

// A picture of the canvas as the screen shows it; pixel(x, y) gives [red, green, blue].
async function canvasPicture(page) {
  const png = PNG.sync.read(await page.locator('#canvas').screenshot());
  return {
    width: png.width,
    height: png.height,
    pixel(x, y) {
      const at = (y * png.width + x) * 4;
      return [png.data[at], png.data[at + 1], png.data[at + 2]];
    },
  };
}

module.exports = {
  canvasPicture,
  csvHeader,
  currentPhase,
  expectNoErrors,
  frameCount,
  launchBrowser,
  nativeBuild,
  openGame,
  pagesAndBrowser,
  parseRow,
  replayCommand,
  rows,
  runClockUntil,
  runReplay,
  scriptFromRows,
  startLevel,
  startServer,
  waitForFrames,
  waitForPhase,
  waitMoreFrames,
  webBuild,
};
