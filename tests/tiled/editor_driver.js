// Drives the Platform Test extension's editor actions in Tiled, on the map Tiled opened, one
// after another as a designer would, and writes what came of each to the JSON file that
// PLATFORM_TEST_DRIVER_REPORT names: what the actions said in the console, the selection, the
// layers, and the temporary folders left. Loaded beside the extension by the editor test.
'use strict';

const driverEnvironment = new Process();
const reportFile = driverEnvironment.getEnv('PLATFORM_TEST_DRIVER_REPORT');
const temporary = driverEnvironment.getEnv('TMPDIR');
const kLayerName = 'fewest frames';
const kMaxFrames = 60;       // frames, as the editor test's exports search
const kSlowMaxFrames = 400;  // frames: a search that runs far longer than the test waits
const kCancelAfterMs = 1000;
const kStageTimeoutMs = 300000;  // milliseconds, for the sanitizer build's tools

const report = {
  stages: []
};
let spoken = [];

function temporaryFolders() {
  return File.directoryEntries(temporary, File.Dirs | File.NoDotAndDotDot)
      .filter((name) => name.startsWith('platform-test-tiled'));
}

function layerNames(map) {
  const names = [];
  for (let i = 0; i < map.layerCount; ++i) {
    names.push(map.layerAt(i).name);
  }
  return names;
}

function layerObjects(map, name) {
  for (let i = 0; i < map.layerCount; ++i) {
    const layer = map.layerAt(i);
    if (layer.name === name && layer.isObjectLayer) {
      return layer.objects.map((object) => ({
                                 name: object.name,
                                 x: object.x,
                                 y: object.y,
                                 text: object.text,
                                 points: object.polygon.map((point) => [point.x, point.y]),
                               }));
    }
  }
  return null;
}

function record(name, map, extra) {
  const stage = {name, spoken, layers: layerNames(map), folders: temporaryFolders()};
  report.stages.push(Object.assign(stage, extra || {}));
  spoken = [];
}

function said(pattern) {
  return spoken.some((line) => pattern.test(line));
}

// Each stage starts an action and says when it is over; the next starts once it is.
const stages = [
  {
    start: () => tiled.trigger('PlatformTestCheckLevel'),
    over: () => said(/passed, \d+ failed/),
    end: (map) => record('check', map, {selected: map.selectedObjects.map((o) => o.name)}),
  },
  {
    start: () => addFewestFrames(kMaxFrames),
    over: () => said(/objects reached within/),
    end: (map) => record('fewest', map, {objects: layerObjects(map, kLayerName)}),
  },
  {
    start: () => addFewestFrames(kMaxFrames),
    over: () => said(/objects reached within/),
    end: (map) => {
      record('fewest again', map);
      map.undo();
      record('undone once', map);
      map.undo();
      record('undone twice', map);
    },
  },
  {
    start: () => {
      addFewestFrames(kSlowMaxFrames);
      const started = Date.now();
      const cancel = () => {
        if (Date.now() - started < kCancelAfterMs) {
          Qt.callLater(cancel);
        } else {
          tiled.trigger('PlatformTestCancel');
        }
      };
      Qt.callLater(cancel);
    },
    over: () => said(/cancelled; nothing changed/),
    end: (map) => record('cancelled', map),
  },
  {
    start: () => {
      // An edit not saved, which the lab gets.
      tiled.activeAsset.layerAt(0).objectAt(0).x += 40;
      tiled.trigger('PlatformTestPlayInLab');
    },
    over: () => said(/^log: Play in the lab: /),
    end: (map) => record('play', map),
  },
];

let stage = -1;
let stageStarted = 0;

function finish() {
  const file = new TextFile(reportFile, TextFile.WriteOnly);
  file.write(JSON.stringify(report, null, 1));
  file.commit();
}

function drive() {
  const map = tiled.activeAsset;
  if (!map || !map.isTileMap) {
    Qt.callLater(drive);
    return;
  }
  if (stage === -1) {
    // Every line the actions give the console is kept for the report too.
    const toConsole = say;
    say = (kind, text) => {
      spoken.push(`${kind}: ${text}`);
      toConsole(kind, text);
    };
  }
  if (stage === -1 || stages[stage].over()) {
    if (stage >= 0) {
      stages[stage].end(map);
    }
    ++stage;
    if (stage === stages.length) {
      finish();
      return;
    }
    stageStarted = Date.now();
    stages[stage].start();
  } else if (Date.now() - stageStarted > kStageTimeoutMs) {
    record(`stage ${stage} timed out`, map);
    finish();
    return;
  }
  // A short sleep between looks, so that the driver does not spin a core.
  new Process().exec('sleep', ['0.02'], false);
  Qt.callLater(drive);
}

if (reportFile) {
  Qt.callLater(drive);
}
