// Platform Test! in Tiled: plays the map being edited in the lab, checks its movement with the
// checker, and adds each object's fewest frames from the spawn as a layer of the map; the same
// layer comes from the map format "Platform Test: with fewest frames", which is how
// `tiled --export-map` makes it on the command line. The tools are the installed ones on PATH,
// or those in the folder PLATFORM_TEST_BIN names.
'use strict';

const kLayerName = 'fewest frames';
const kFormatName = 'Platform Test: with fewest frames';
const kFewestName = 'Fewest frames to each object';
// Level one's searches to 60 frames take a fraction of a second; to 120, minutes and gigabytes.
const kDefaultMaxFrames = 60;  // frames
const kMostFrames = 1000000;   // frames: the most the solver searches
const kPollMs = 100;           // milliseconds Tiled waits for a tool between its own events
const kProgressMs = 2000;      // milliseconds between the console's lines of progress
const kLabWatchMs = 3000;      // milliseconds the lab is watched for a refusal of the level
const kLabelHeight = 16;       // pixels: the text of the frames, above each object
const kLabelWidth = 40;        // pixels, the least width of that text
const kPathColour = '#ff0000';

function environment(name) {
  return new Process().getEnv(name);
}

function toolPath(name) {
  const folder = environment('PLATFORM_TEST_BIN');
  return folder ? FileInfo.joinPaths(folder, name) : name;
}

function lastLine(text) {
  const lines = text.split('\n').map((line) => line.trim()).filter((line) => line !== '');
  return lines.length === 0 ? '' : lines[lines.length - 1];
}

function shellQuoted(word) {
  return /^[\w@%+=:,./-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`;
}

// A new folder under TMPDIR, made by mktemp so that no one else's can be taken.
function makeTempFolder() {
  const process = new Process();
  const status = process.exec('mktemp', ['-d', '-t', 'platform-test-tiled.XXXXXX'], false);
  const folder = process.readStdOut().trim();
  if (status !== 0 || folder === '') {
    throw new Error(`cannot make a temporary folder: ${lastLine(process.readStdErr())}`);
  }
  return folder;
}

function removeFolder(folder) {
  new Process().exec('rm', ['-rf', '--', folder], false);
}

// The top-level object layers this extension made, by their name.
function ourLayerIndexes(map) {
  const indexes = [];
  for (let i = 0; i < map.layerCount; ++i) {
    const layer = map.layerAt(i);
    if (layer.isObjectLayer && layer.name === kLayerName) {
      indexes.push(i);
    }
  }
  return indexes;
}

// Writes the map as it is now into `folder` for the tools, without the layer of fewest frames,
// and returns the file and a copy of the map read back, which the user's map never shares.
function writeLevel(map, folder) {
  const json = tiled.mapFormat('json');
  const name = map.fileName ? FileInfo.completeBaseName(map.fileName) : 'level';
  const file = FileInfo.joinPaths(folder, `${name}.tmj`);
  json.write(map, file);
  const copy = json.read(file);
  const ours = ourLayerIndexes(copy);
  if (ours.length > 0) {
    const level = json.read(file);
    ours.reverse().forEach((index) => level.removeLayerAt(index));
    json.write(level, file);
  }
  return {file, copy, name: map.fileName || 'the map'};
}

// A tool's run as a step of a job: the job hands it over, the runner gives back what came of
// it. `accept` lists the exit statuses the job reads an answer from; any other is a failure,
// and the tool's last line of standard error says why.
function toolRun(level, tool, args, accept, what, input) {
  return {level, tool, args, accept, what, input};
}

// `errSoFar` is what was read of the tool's standard error while it ran.
function outcome(step, process, started, errSoFar = '') {
  const out = process.readStdOut();
  const err = errSoFar + process.readStdErr();
  let status = process.exitCode;
  let failure = '';
  if (!started) {
    status = -1;
    failure = `cannot start ${toolPath(step.tool)}: not found, or not a program (set ` +
        'PLATFORM_TEST_BIN to the folder that holds the tools)';
  } else if (!step.accept.includes(status)) {
    failure = lastLine(err) || `${step.tool} ended with status ${status}`;
    failure = failure.split(step.level.file).join(step.level.name);
  }
  return {status, out, err, failure};
}

function startProcess(step) {
  const process = new Process();
  const started = process.start(toolPath(step.tool), step.args);
  if (started) {
    if (step.input !== undefined) {
      process.write(step.input);
    }
    process.closeWriteChannel();
  }
  return {process, started};
}

// Runs a job's steps one after another to the end, Tiled waiting: the map format's way.
function runNow(job) {
  let next = job.next();
  let said = '';
  while (!next.done) {
    const step = next.value;
    if (step.what !== said) {
      console.log(`Platform Test: ${step.what}`);
      said = step.what;
    }
    const {process, started} = startProcess(step);
    if (started) {
      process.waitForFinished(-1);
    }
    next = job.next(outcome(step, process, started));
  }
  return next.value;
}

// The object numbers, rectangles and frames of `platform-solve --each`'s table; frames is null
// for an object not reached within the bound.
function eachTable(text) {
  const objects = [];
  for (const line of text.split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    if (fields.length < 7) {
      continue;
    }
    const [number, kind, x, y, w, h] = fields;
    const frames = /^\d+$/.test(fields[6]) ? Number(fields[6]) : null;
    objects.push({
      number: Number(number),
      kind,
      x: Number(x),
      y: Number(y),
      w: Number(w),
      h: Number(h),
      frames
    });
  }
  return objects;
}

// The player's position at the end of each frame of a replay's CSV.
function positions(csv) {
  const lines = csv.split('\n').filter((line) => line !== '');
  const header = lines[0].split(',');
  const x = header.indexOf('posX');
  const y = header.indexOf('posY');
  return lines.slice(1).map((line) => {
    const fields = line.split(',');
    return {x: Number(fields[x]), y: Number(fields[y])};
  });
}

function checked(result) {
  if (result.failure) {
    throw new Error(result.failure);
  }
  return result;
}

// Every object's fewest frames within `maxFrames`, one search for all, and the path to each
// object reached: the solver's script for that object alone, played by the replay tool.
function* fewestFrames(level, maxFrames) {
  const bound = String(maxFrames);
  const each = checked(yield toolRun(
      level, 'platform-solve', ['--each', '--level', level.file, '--max-frames', bound], [0, 1],
      `every object's fewest frames within ${bound}`));
  const objects = eachTable(each.out);
  const reached = objects.filter((object) => object.frames !== null);
  for (let i = 0; i < reached.length; ++i) {
    const object = reached[i];
    const what = `the path to object ${object.number} (${i + 1} of ${reached.length})`;
    const script = checked(yield toolRun(
        level, 'platform-solve',
        [
          '--goal', `touch ${object.number}`, '--level', level.file, '--max-frames',
          String(object.frames)
        ],
        [0], what));
    const replay = checked(yield toolRun(
        level, 'platform-replay', ['--level', level.file, '-'], [0], what, script.out));
    object.path = positions(replay.out);
    if (object.path.length !== object.frames) {
      throw new Error(
          `the path to object ${object.number} takes ${object.path.length} ` +
          `frames, not the ${object.frames} the search found`);
    }
  }
  return objects;
}

// The layer of fewest frames: each object's frames as a text above it ("-" for none within the
// bound) and the path to it as a polyline of the player's top-left corner at the end of each
// frame.
function fewestFramesLayer(objects) {
  const layer = new ObjectGroup(kLayerName);
  layer.color = kPathColour;
  for (const object of objects) {
    if (object.path) {
      const line = new MapObject(MapObject.Polyline, `path to object ${object.number}`);
      const start = object.path[0];
      line.x = start.x;
      line.y = start.y;
      line.polygon = object.path.map((point) => Qt.point(point.x - start.x, point.y - start.y));
      layer.addObject(line);
    }
    const label = new MapObject(MapObject.Text, `frames to object ${object.number}`);
    label.x = object.x;
    label.y = object.y - kLabelHeight;
    label.width = Math.max(object.w, kLabelWidth);
    label.height = kLabelHeight;
    label.text = object.frames === null ? '-' : String(object.frames);
    label.textColor = kPathColour;
    layer.addObject(label);
  }
  return layer;
}

// Puts the layer in place of the one an earlier run added, or on top of the others.
function putLayer(map, layer) {
  const ours = ourLayerIndexes(map);
  if (ours.length === 0) {
    map.addLayer(layer);
    return;
  }
  ours.reverse().forEach((index) => map.removeLayerAt(index));
  map.insertLayerAt(ours[ours.length - 1], layer);
}

function maxFramesFrom(text, where) {
  if (!/^\d+$/.test(text) || Number(text) < 1 || Number(text) > kMostFrames) {
    throw new Error(
        `${where} must be a whole number of frames from 1 to ${kMostFrames}, ` +
        `not '${text}'`);
  }
  return Number(text);
}

tiled.registerMapFormat(kFormatName, {
  name: 'Platform Test map with each object\'s fewest frames (*.tmj)',
  extension: 'tmj',
  write: (map, fileName) => {
    let folder = '';
    try {
      if (map.fileName && FileInfo.cleanPath(map.fileName) === FileInfo.cleanPath(fileName)) {
        throw new Error('the annotated map would replace the map itself: export to another file');
      }
      const limit = environment('PLATFORM_TEST_MAX_FRAMES');
      const maxFrames =
          limit ? maxFramesFrom(limit, 'PLATFORM_TEST_MAX_FRAMES') : kDefaultMaxFrames;
      folder = makeTempFolder();
      const level = writeLevel(map, folder);
      putLayer(level.copy, fewestFramesLayer(runNow(fewestFrames(level, maxFrames))));
      tiled.mapFormat('json').write(level.copy, fileName);
      return '';
    } catch (error) {
      // Tiled's command line says only that the export failed; the reason goes beside it.
      console.error(`Platform Test: ${error.message}`);
      return error.message;
    } finally {
      if (folder) {
        removeFolder(folder);
      }
    }
  },
});

// What the editor's actions tell the user, in Tiled's console: kind is 'log', 'warn' or 'error'.
function say(kind, text) {
  tiled[kind](text);
}

// In the editor a job's steps run while Tiled goes on: each wait for a tool is short, and the
// next is asked for from Tiled's event loop. One job at a time.
let running = null;

// The step, the time so far and the tool's latest line (the solver says each object it finds
// a path to as it goes).
function showProgress(job) {
  const seconds = Math.round((Date.now() - job.started) / 1000);
  job.err += job.process.readStdErr();
  const latest = lastLine(job.err);
  say('log',
      `${job.name}: ${job.step.what}, ${seconds} s so far${latest ? `; ${latest}` : ''} ` +
          '(Map > Cancel the Running Platform Test Tool stops it)');
  job.lastShown = Date.now();
}

function endJob(job, failure) {
  running = null;
  cancelAction.enabled = false;
  if (failure) {
    say('error', `${job.name}: ${failure}`);
  }
  if (job.folder && !job.keepFolder) {
    removeFolder(job.folder);
  }
}

function advance(job, result) {
  let next;
  try {
    next = job.steps.next(result);
  } catch (error) {
    endJob(job, error.message);
    return;
  }
  if (next.done) {
    endJob(job, '');
    try {
      job.done(next.value);
    } catch (error) {
      say('error', `${job.name}: ${error.message}`);
    }
    return;
  }
  job.step = next.value;
  const {process, started} = startProcess(job.step);
  job.process = process;
  job.err = '';
  if (!started) {
    advance(job, outcome(job.step, process, false));
    return;
  }
  Qt.callLater(() => poll(job));
}

function poll(job) {
  const waitStarted = Date.now();
  if (job.process.waitForFinished(kPollMs) || Date.now() - waitStarted < kPollMs) {
    // A wait that ends at once without the tool finishing means Tiled's event loop saw it end
    // first: Qt then answers false.
    if (job.cancelled) {
      endJob(job, '');
      say('log', `${job.name}: cancelled; nothing changed`);
      return;
    }
    advance(job, outcome(job.step, job.process, true, job.err));
    return;
  }
  if (Date.now() - job.lastShown >= kProgressMs) {
    showProgress(job);
  }
  Qt.callLater(() => poll(job));
}

// Runs the job's steps, then hands `done` what they give; `folder` is removed at the end unless
// `keepFolder`.
function startJob(name, steps, done, folder, keepFolder) {
  const now = Date.now();
  const job =
      {name, steps, done, folder, keepFolder, started: now, lastShown: now, cancelled: false};
  running = job;
  cancelAction.enabled = true;
  say('log', `${name}: started`);
  advance(job, undefined);
}

// The map being edited, written for the tools into a new temporary folder; null, said why, when
// there is none or a tool is running.
function levelOfActiveMap(name) {
  const map = tiled.activeAsset;
  if (!map || !map.isTileMap) {
    tiled.alert(`${name}: open a map first.`);
    return null;
  }
  if (running) {
    tiled.alert(`${name}: ${running.name} is still running; wait for it or cancel it.`);
    return null;
  }
  let folder = '';
  try {
    folder = makeTempFolder();
    const level = writeLevel(map, folder);
    return {map, level, folder};
  } catch (error) {
    if (folder) {
      removeFolder(folder);
    }
    say('error', `${name}: ${error.message}`);
    return null;
  }
}

function playInLab() {
  const name = 'Play in the lab';
  const active = levelOfActiveMap(name);
  if (!active) {
    return;
  }
  const step = toolRun(active.level, 'platform-lab', ['--level', active.level.file], [0], name);
  const {process, started} = startProcess(step);
  if (!started) {
    removeFolder(active.folder);
    say('error', `${name}: ${outcome(step, process, false).failure}`);
    return;
  }
  say('log',
      `${name}: ${toolPath('platform-lab')} --level ${shellQuoted(active.level.file)}` +
          ' (a copy of the map as it is now; saving in the lab writes to that copy, or to ' +
          'where its "Save as" says)');
  // Tiled ends a tool whose Process is let go, so the lab's is kept while Tiled runs.
  labs.push(process);
  const watchStarted = Date.now();
  const watch = () => {
    const waitStarted = Date.now();
    if (process.waitForFinished(kPollMs) || Date.now() - waitStarted < kPollMs) {
      const result = outcome(step, process, true);
      if (result.failure) {
        say('error', `${name}: ${result.failure}`);
      }
    } else if (Date.now() - watchStarted < kLabWatchMs) {
      Qt.callLater(watch);
    }
  };
  Qt.callLater(watch);
}
const labs = [];

// The map objects of a finding's block: those at its rectangle (a power-up at its corner, since
// the game gives it its own size) in every object layer, groups included.
function objectsAt(layers, block) {
  const found = [];
  for (const layer of layers) {
    if (layer.isGroupLayer) {
      found.push(...objectsAt(layer.layers, block));
    } else if (layer.isObjectLayer && layer.name !== kLayerName) {
      for (const object of layer.objects) {
        const corner = object.x === block.x && object.y === block.y;
        const size = object.width === block.w && object.height === block.h;
        if (corner && (size || object.type === 'powerup')) {
          found.push(object);
        }
      }
    }
  }
  return found;
}

function selectBlocks(map, blocks) {
  const objects = [];
  const tiles = [];
  for (const block of blocks) {
    const found = objectsAt(map.layers, block);
    if (found.length > 0) {
      objects.push(...found);
    } else {
      tiles.push(block);
    }
  }
  map.selectedObjects = objects;
  if (tiles.length > 0) {
    map.selectedArea.set(Qt.rect(0, 0, 0, 0));
    for (const block of tiles) {
      map.selectedArea.add(Qt.rect(
          Math.floor(block.x / map.tileWidth), Math.floor(block.y / map.tileHeight),
          Math.ceil(block.w / map.tileWidth), Math.ceil(block.h / map.tileHeight)));
    }
  }
}

// The checker's report; status 1 is a property failed, or a finding's file not written, which
// its standard error then says.
function* checkSteps(level, findingsFolder) {
  const check = checked(yield toolRun(
      level, 'platform-check', ['--level', level.file, '--out', findingsFolder], [0, 1],
      'checking every property of the movement'));
  const problem = lastLine(check.err);
  if (problem) {
    throw new Error(problem);
  }
  return check.out;
}

function checkLevel() {
  const name = 'Check the level';
  const active = levelOfActiveMap(name);
  if (!active) {
    return;
  }
  const findings = FileInfo.joinPaths(active.folder, 'findings');
  const report = (text) => {
    const blocks = [];
    for (const line of text.split('\n')) {
      const finding = /^\s+([a-z]+-\d+): (.*)$/.exec(line);
      if (!finding) {
        if (line.trim() !== '') {
          say('log', `${name}: ${line.trim()}`);
        }
        continue;
      }
      const script = FileInfo.joinPaths(findings, `${finding[1]}.script`);
      say('warn', `${name}: ${finding[1]}: ${finding[2]}`);
      say('log',
          `  opens in the lab with: ${toolPath('platform-lab')} --level ` +
              `${shellQuoted(active.level.file)} ${shellQuoted(script)}`);
      const block = /block \d+ \((-?\d+), (-?\d+), (\d+), (\d+)\)/.exec(finding[2]);
      if (block) {
        blocks.push(
            {x: Number(block[1]), y: Number(block[2]), w: Number(block[3]), h: Number(block[4])});
      }
    }
    if (blocks.length > 0) {
      selectBlocks(active.map, blocks);
    }
  };
  // The findings' scripts stay for the lab commands in the console.
  startJob(name, checkSteps(active.level, findings), report, active.folder, true);
}

let lastMaxFrames = kDefaultMaxFrames;

function fewestFramesToEachObject() {
  const name = kFewestName;
  const answer = tiled.prompt(
      'Search every input of every frame up to this many frames (each frame more can take ' +
          'far longer and far more memory):',
      String(lastMaxFrames), name);
  if (answer === '') {
    return;
  }
  let maxFrames;
  try {
    maxFrames = maxFramesFrom(answer.trim(), 'The frame limit');
  } catch (error) {
    tiled.alert(error.message);
    return;
  }
  lastMaxFrames = maxFrames;
  addFewestFrames(maxFrames);
}

// Adds the layer of fewest frames within `maxFrames` to the map being edited, once the search
// and the paths are done.
function addFewestFrames(maxFrames) {
  const name = kFewestName;
  const active = levelOfActiveMap(name);
  if (!active) {
    return;
  }
  const apply = (objects) => {
    if (!tiled.openAssets.includes(active.map)) {
      say('log', `${name}: the map was closed meanwhile; nothing added`);
      return;
    }
    active.map.macro(name, () => putLayer(active.map, fewestFramesLayer(objects)));
    const reached = objects.filter((object) => object.frames !== null).length;
    say('log',
        `${name}: ${reached} of ${objects.length} objects reached within ${maxFrames} ` +
            `frames (proven); the layer "${kLayerName}" shows each one's frames and path`);
  };
  startJob(name, fewestFrames(active.level, maxFrames), apply, active.folder, false);
}

function cancelRunning() {
  if (running && !running.cancelled) {
    running.cancelled = true;
    running.process.terminate();
    say('log', `${running.name}: cancelling`);
  }
}

const playAction = tiled.registerAction('PlatformTestPlayInLab', playInLab);
playAction.text = 'Play in the Lab';
const checkAction = tiled.registerAction('PlatformTestCheckLevel', checkLevel);
checkAction.text = 'Check the Level';
const fewestAction = tiled.registerAction('PlatformTestFewestFrames', fewestFramesToEachObject);
fewestAction.text = 'Fewest Frames to Each Object...';
const cancelAction = tiled.registerAction('PlatformTestCancel', cancelRunning);
cancelAction.text = 'Cancel the Running Platform Test Tool';
cancelAction.enabled = false;

tiled.extendMenu('Map', [
  {separator: true},
  {action: 'PlatformTestPlayInLab'},
  {action: 'PlatformTestCheckLevel'},
  {action: 'PlatformTestFewestFrames'},
  {action: 'PlatformTestCancel'},
]);
