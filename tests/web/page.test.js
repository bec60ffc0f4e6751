// The game's page in headless Chromium: the waiting screen, the close-request button, the keys,
// the picture, the pacing, a package without the sprite sheet and what a session leaves behind.
'use strict';

const assert = require('node:assert/strict');
const {execFile} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');
const {promisify} = require('node:util');
const {serve, servedList} = require('../../web/serve.js');
const support = require('./support.js');

const testTimeout = 120000;  // ms for one test, launching pages on a loaded machine included

// Colours as the screen shows them: the game's background, blocks and power-up.
const background = [0, 0, 100];
const green = [0, 255, 0];
const yellow = [255, 255, 0];

// Level one on the screen at camera 0, in pixels (the grid unit is 40 pixels).
const levelRects = [
  {name: 'floating block', x: 320, y: 280, w: 80, h: 80, colour: green},
  {name: 'left pillar', x: 160, y: 360, w: 40, h: 80, colour: green},
  {name: 'right pillar', x: 240, y: 360, w: 40, h: 80, colour: green},
  {name: 'left ground strip', x: 0, y: 440, w: 640, h: 40, colour: green},
  {name: 'power-up', x: 520, y: 320, w: 20, h: 20, colour: yellow},
];
const playerSize = 40;  // pixels
const landedY = 400;    // pixels: the player standing on the left ground strip
const spawnX = 100;     // pixels

const pages = support.pagesAndBrowser();

function sameColour(actual, expected, where) {
  assert.deepEqual(actual, expected, `colour at ${where}`);
}

// Waits until the player stands on the ground at its spawn column, with no key held.
async function waitForLanding(page) {
  await page.waitForFunction((y) => {
    const last = window.platformFrames[window.platformFrames.length - 1];
    return last !== undefined && last.row.split(',')[3] === String(y) &&
        last.row.split(',')[6] === '1';
  }, landedY, {timeout: 30000});
}

// The corners, just inside, and the centre of each object, and a pixel just outside each side
// where the level has nothing else.
function checkLevel(picture) {
  for (const rect of levelRects) {
    const inside = [[rect.x, rect.y], [rect.x + rect.w - 1, rect.y],
      [rect.x, rect.y + rect.h - 1], [rect.x + rect.w - 1, rect.y + rect.h - 1],
      [rect.x + rect.w / 2, rect.y + rect.h / 2]];
    for (const [x, y] of inside) {
      sameColour(picture.pixel(x, y), rect.colour, `${rect.name} (${x}, ${y})`);
    }
    const above = [rect.x + rect.w / 2, rect.y - 1];
    sameColour(picture.pixel(...above), background, `above the ${rect.name}`);
  }
  sameColour(picture.pixel(159, 400), background, 'left of the left pillar');
  sameColour(picture.pixel(200, 400), background, 'right of the left pillar');
  sameColour(picture.pixel(319, 300), background, 'left of the floating block');
  sameColour(picture.pixel(400, 300), background, 'right of the floating block');
}

// How many of the player's pixels differ from the background.
function spritePixels(picture, x, y) {
  let count = 0;
  for (let dy = 0; dy < playerSize; ++dy) {
    for (let dx = 0; dx < playerSize; ++dx) {
      const [r, g, b] = picture.pixel(x + dx, y + dy);
      if (r !== background[0] || g !== background[1] || b !== background[2]) {
        ++count;
      }
    }
  }
  return count;
}

test('the page loads with no error and the canvas shows the waiting screen',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url);
      const {page} = session;
      await page.waitForTimeout(300);  // a few waiting-screen frames
      const picture = await support.canvasPicture(page);
      assert.equal(picture.width, 640);
      assert.equal(picture.height, 480);
      for (let y = 0; y < picture.height; y += 8) {
        for (let x = 0; x < picture.width; x += 8) {
          sameColour(picture.pixel(x, y), background, `(${x}, ${y})`);
        }
      }
      assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
      assert.equal(await support.frameCount(page), 0, 'no level frame before the button');
      support.expectNoErrors(session);
      await session.context.close();
    });

test('the button starts level one, a second press ends it, the page says so and restarts it',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url);
      const {page} = session;
      assert.equal(await page.isDisabled('#restart'), true, 'no restart before the end');
      await support.startLevel(page);
      await support.waitForFrames(page, 10);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas',
          'focus back on the canvas');

      await page.click('#close');
      await support.waitForPhase(page, 'ended');
      assert.equal(await page.textContent('#status'), 'Level one has ended.');
      assert.equal(await page.isDisabled('#close'), true);
      const firstRun = await support.rows(page);
      await page.waitForTimeout(300);
      assert.equal(await support.frameCount(page), firstRun.length, 'no frame after the end');

      // Level one again from its first frame, the close request working as before.
      await page.click('#restart');
      await support.waitForPhase(page, 'level');
      await support.waitForFrames(page, 10);
      const secondRun = await support.rows(page);
      assert.deepEqual(secondRun.slice(0, 10), firstRun.slice(0, 10), 'the same first frames');
      assert.equal(await page.isDisabled('#restart'), true);
      await page.click('#close');
      await support.waitForPhase(page, 'ended');
      support.expectNoErrors(session);
      await session.context.close();
    });

test('arrows and space never scroll the page, during the level or after it',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url, {viewport: {width: 700, height: 300}});
      const {page} = session;
      assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight),
          'the page is taller than the window');
      await support.startLevel(page);
      for (const focus of ['canvas', 'body']) {
        await page.evaluate((id) => (id === 'body' ? document.activeElement.blur() :
            document.getElementById(id).focus()), focus);
        // Clicking and focusing scroll into view; the keys start from the top.
        await page.evaluate(() => window.scrollTo(0, 0));
        for (const key of ['ArrowDown', 'Space', 'ArrowRight', 'ArrowDown']) {
          await page.keyboard.press(key);
        }
        await page.waitForTimeout(200);
        assert.equal(await page.evaluate(() => window.scrollY), 0, `focus on the ${focus}`);
      }
      assert.equal(await support.currentPhase(page), 'level');

      // Once the level has ended, SDL no longer listens to the keys; the page still keeps them.
      await page.click('#close');
      await support.waitForPhase(page, 'ended');
      await page.evaluate(() => window.scrollTo(0, 0));
      for (const key of ['ArrowDown', 'Space']) {
        await page.keyboard.press(key);
      }
      await page.waitForTimeout(200);
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'after the end');
      support.expectNoErrors(session);
      await session.context.close();
    });

test('with the keyboard only: Tab reaches the button, Enter starts the level, Space ends it',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url);
      const {page} = session;
      const focused = () => page.evaluate(() => document.activeElement.id);
      assert.equal(await focused(), 'canvas');
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'close', 'Tab from the canvas');
      await page.keyboard.press('Enter');
      await support.waitForPhase(page, 'level');
      assert.equal(await focused(), 'canvas', 'back on the canvas to play');
      await support.waitForFrames(page, 10);

      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'close', 'Tab during the level');
      await page.keyboard.press('Space');
      await support.waitForPhase(page, 'ended');
      // Tab, Enter and Space went to the page, not to the game.
      const keys = new Set((await support.rows(page)).map((row) => support.parseRow(row).keys));
      assert.deepEqual([...keys], ['-']);

      // The close request's button is off; Tab goes on to the restart.
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'restart');
      await page.keyboard.press('Enter');
      await support.waitForPhase(page, 'level');
      support.expectNoErrors(session);
      await session.context.close();
    });

test('held keys move the player along the trajectory platform-replay gives for them, and the ' +
    'downloaded CSV is what platform-replay prints', {timeout: testTimeout}, async () => {
  const session = await support.openGame(pages.browser, pages.url);
  const {page, context} = session;
  await support.startLevel(page);
  await waitForLanding(page);
  const keyboard = page.keyboard;
  await keyboard.down('ArrowRight');
  await support.waitMoreFrames(page, 30);
  await keyboard.down('Shift');
  await keyboard.down('Space');
  await support.waitMoreFrames(page, 3);
  await keyboard.up('Space');
  await support.waitMoreFrames(page, 60);
  await keyboard.up('Shift');
  await keyboard.up('ArrowRight');
  await keyboard.down('ArrowLeft');
  await support.waitMoreFrames(page, 20);
  await keyboard.up('ArrowLeft');
  await support.waitMoreFrames(page, 30);
  await page.click('#close');
  await support.waitForPhase(page, 'ended');
  const pageRows = await support.rows(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.equal(download.suggestedFilename(), 'platform-frames.csv');
  const csv = fs.readFileSync(await download.path(), 'utf8');
  support.expectNoErrors(session);
  await context.close();

  const states = pageRows.map(support.parseRow);
  const keysSeen = new Set(states.map((state) => state.keys));
  for (const keys of ['R', 'RS', 'RJS', 'L', '-']) {
    assert.ok(keysSeen.has(keys), `the page saw the keys ${keys}`);
  }
  assert.ok(states.some((state) => state.posX > spawnX + playerSize), 'the player walked');
  assert.ok(states.some((state, i) => i > 60 && state.posY < landedY), 'the player jumped');

  const replay = await support.runReplay('native', support.scriptFromRows(pageRows));
  assert.equal(replay.status, 0, replay.stderr);
  assert.equal(replay.stdout.toString(), support.csvHeader + pageRows.join(''));
  assert.equal(csv, replay.stdout.toString(), 'the download');
});

test('a picture of the canvas shows the sprite and the blocks at their places',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, pages.url);
      const {page} = session;
      await support.startLevel(page);
      await waitForLanding(page);
      const picture = await support.canvasPicture(page);
      checkLevel(picture);
      // Most of the player's square is sprite; around it is the background.
      assert.ok(spritePixels(picture, spawnX, landedY) > playerSize * playerSize / 4,
          'the sprite is drawn at the player');
      sameColour(picture.pixel(spawnX - 1, landedY + 20), background, 'left of the player');
      sameColour(picture.pixel(spawnX + playerSize, landedY + 20), background,
          'right of the player');
      sameColour(picture.pixel(spawnX + 20, landedY - 1), background, 'above the player');
      support.expectNoErrors(session);
      await session.context.close();
    });

test('a package without the sprite sheet runs with no sprite and gives the game\'s message',
    {timeout: testTimeout}, async () => {
      const session = await support.openGame(pages.browser, `${pages.url}no-sheet/`);
      const {page} = session;
      await support.startLevel(page);
      await waitForLanding(page);
      const picture = await support.canvasPicture(page);
      checkLevel(picture);
      assert.equal(spritePixels(picture, spawnX, landedY), 0, 'no sprite');
      const logged = session.messages.map((message) => message.text);
      assert.ok(logged.includes('Couldn\'t load textures/player.png'), logged.join('\n'));
      support.expectNoErrors(session);
      await session.context.close();
    });

// A copy of the game's page with one of its files left out, served as the build is.
async function servePageWithout(file) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-page-'));
  const listed = fs.readFileSync(path.join(support.webBuild, servedList), 'utf8').split('\n')
      .filter((name) => name !== '' && !name.includes('/'));
  for (const name of listed.filter((name) => name !== file)) {
    fs.copyFileSync(path.join(support.webBuild, name), path.join(copy, name));
  }
  fs.writeFileSync(path.join(copy, servedList), listed.join('\n'));
  const copyServer = await serve(copy, 0);
  return {
    url: `http://127.0.0.1:${copyServer.address().port}/`,
    close: () => {
      copyServer.close();
      fs.rmSync(copy, {recursive: true, force: true});
    },
  };
}

test('a page whose files cannot be loaded, or opened from a file, says why in one line',
    {timeout: testTimeout}, async () => {
      // One form for each of them, with the server's answer.
      const cases = ['index.data', 'index.wasm', 'index.js'].map((file) => ({file,
        text: `${file} could not be loaded (404 Not Found), so the page cannot start.`}));
      for (const {file, text} of cases) {
        const copy = await servePageWithout(file);
        try {
          const session = await support.openGame(pages.browser, copy.url, {phase: 'failed'});
          assert.equal(await session.page.textContent('#status'), text, file);
          assert.equal(await session.page.isDisabled('#close'), true, file);
          await session.context.close();
        } finally {
          copy.close();
        }
      }
      const session = await support.openGame(pages.browser,
          `file://${path.join(support.webBuild, 'index.html')}`, {phase: 'failed'});
      assert.match(await session.page.textContent('#status'),
          /^This page does not run from a file: .* \(\.\/web\.sh serves it on http:\/\/127\.0\.0\.1:8000\/\)/);
      assert.equal(await support.frameCount(session.page), 0);
      await session.context.close();
    });

// A whole session in a process of its own whose home, XDG folders and temporary folder are
// empty folders of the test's: the browser's profile, crash reports and caches are gone with it.
test('a browser session leaves nothing in the home, the XDG folders or the temporary folder',
    {timeout: testTimeout}, async () => {
      const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'platform-leftovers-'));
      const folders = {};
      for (const name of ['HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME', 'TMPDIR']) {
        folders[name] = path.join(scratch, name);
        fs.mkdirSync(folders[name]);
      }
      const session = `
          const support = require(${JSON.stringify(path.join(__dirname, 'support.js'))});
          (async () => {
            const {server, url} = await support.startServer();
            const browser = await support.launchBrowser();
            const {context, page} = await support.openGame(browser, url);
            await support.startLevel(page);
            await support.waitForFrames(page, 10);
            await context.close();
            await browser.close();
            server.close();
          })();`;
      try {
        await promisify(execFile)(process.execPath, ['-e', session],
            {env: {...process.env, ...folders}, timeout: testTimeout});
        for (const [name, folder] of Object.entries(folders)) {
          assert.deepEqual(fs.readdirSync(folder), [], `left in ${name}`);
        }
      } finally {
        fs.rmSync(scratch, {recursive: true, force: true});
      }
    });
