// The Tiled extension as Debian's Tiled runs it, offscreen, with a home and a configuration of
// the test's own: the shipped levels exported through its map format hold each object's fewest
// frames and path as the solver and the replay tool give them, and the user's layers as Tiled's
// own JSON export writes them; a map the tools refuse fails the export with the tool's message;
// and the editor's actions on an open map, driven by a script of the test's beside the extension.
#include "child.h"
#include "constants.h"
#include "files.h"
#include "temp_folder.h"
#include "tiled_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr support::Millis kToolTimeout{300000};  // a search under the sanitizers
// The editor's actions in turn, each given up to the driver's five minutes.
constexpr support::Millis kEditorTimeout{1100000};
constexpr const char* kFormat = "Platform Test: with fewest frames";
constexpr const char* kLayer = "fewest frames";
constexpr int kMaxFrames = 60;    // frames: the searches on the shipped levels end in a second
constexpr int kLabelHeight = 16;  // pixels the frames' text stands above its object
constexpr const char* kExportFailed = "Failed to export map to target file.";

struct Ended {
    int status = -1;
    std::string out;
    std::string err;
};

// One row of `platform-solve --each`'s table; frames is nullopt for "not within".
struct EachRow {
    int number = 0;
    int x = 0, y = 0, w = 0, h = 0;
    std::optional<int> frames;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << "(" << point.x << ", " << point.y << ")";
}

Ended runToEnd(const std::vector<std::string>& argv, const std::vector<support::EnvChange>& env,
               const fs::path& folder, const std::string& input = "") {
    support::Child child;
    fs::path inputFile;
    std::vector<std::string> args = argv;
    if (!input.empty()) {
        inputFile = folder / "input.script";
        EXPECT_TRUE(support::writeFile(inputFile, input));
        args.push_back(inputFile.string());
    }
    EXPECT_TRUE(child.start(args, env, folder)) << argv[0];
    const std::optional<int> status = child.waitExit(kToolTimeout);
    EXPECT_TRUE(status && WIFEXITED(*status)) << argv[0] << ": " << support::describeStatus(status);
    Ended ended;
    ended.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    ended.out = child.out();
    ended.err = child.err();
    return ended;
}

// The player's top-left corner at the end of each frame of the solver's script to `touch N`.
std::vector<Point> solverPath(const fs::path& level, int object, int frames,
                              const fs::path& folder) {
    const Ended script =
        runToEnd({SOLVE_BINARY, "--level", level.string(), "--goal",
                  "touch " + std::to_string(object), "--max-frames", std::to_string(frames)},
                 {}, folder);
    EXPECT_EQ(script.status, 0) << script.err;
    const Ended replay =
        runToEnd({REPLAY_BINARY, "--level", level.string()}, {}, folder, script.out);
    EXPECT_EQ(replay.status, 0) << replay.err;
    std::vector<Point> path;
    const std::vector<std::string> rows = support::lines(replay.out);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> fields = support::fields(rows[i]);
        path.push_back({std::stoi(fields.at(2)), std::stoi(fields.at(3))});
    }
    return path;
}

std::vector<EachRow> eachTable(const fs::path& level, const fs::path& folder) {
    const Ended each = runToEnd({SOLVE_BINARY, "--each", "--level", level.string(), "--max-frames",
                                 std::to_string(kMaxFrames)},
                                {}, folder);
    EXPECT_TRUE(each.status == 0 || each.status == 1) << each.err;
    std::vector<EachRow> rows;
    const std::vector<std::string> lines = support::lines(each.out);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        EachRow row;
        std::string kind, frames;
        fields >> row.number >> kind >> row.x >> row.y >> row.w >> row.h >> frames;
        if (frames != "not") {
            row.frames = std::stoi(frames);
        }
        rows.push_back(row);
    }
    return rows;
}

// The player's rectangle at `corner` and the object's share a point, edges and corners included,
// as the solver's touch goal reads it.
bool touches(const Point& corner, const EachRow& object) {
    return corner.x <= object.x + object.w && object.x <= corner.x + kPlayerSize &&
           corner.y <= object.y + object.h && object.y <= corner.y + kPlayerSize;
}

json readJson(const fs::path& path) {
    return json::parse(support::readFile(path), nullptr, false);
}

// The map without what adding a layer changes: its layers and its next ids.
json mapFields(json map) {
    for (const char* field : {"layers", "nextlayerid", "nextobjectid"}) {
        map.erase(field);
    }
    return map;
}

class TiledExtension : public ::testing::Test {
  protected:
    void SetUp() override {
        tiled = support::tiledProgram();
        if (tiled.empty()) {
            GTEST_SKIP() << "Tiled is not installed (scripts/setup.sh installs Debian's tiled)";
        }
        // The extension in a folder of Tiled's extensions folder, and the test's driver of the
        // editor's actions beside it, idle unless the test asks for its report: copies, since
        // Tiled reloads every script when one it loaded changes.
        const fs::path extensions = folder.file("config/tiled/extensions");
        fs::create_directories(extensions);
        fs::create_directories(extensions / "platform-test");
        fs::copy_file(EXTENSION_SCRIPT, extensions / "platform-test" / "platform-test.js");
        fs::copy_file(EDITOR_DRIVER, extensions / "editor-driver.js");
        fs::create_directories(folder.file("home"));
        fs::create_directories(folder.file("tmp"));
        fs::create_directories(folder.file("runtime"));
        chmod(folder.file("runtime").c_str(), 0700);
    }

    // Tiled's settings, its runtime files and the extension's temporary files all in the test's
    // folder, the user's untouched.
    std::vector<support::EnvChange> environment(std::vector<support::EnvChange> changes = {}) {
        std::vector<support::EnvChange> env{
            {"HOME", folder.file("home").string()},
            {"XDG_CONFIG_HOME", folder.file("config").string()},
            {"XDG_RUNTIME_DIR", folder.file("runtime").string()},
            {"TMPDIR", folder.file("tmp").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"PLATFORM_TEST_BIN", TOOLS_DIR},
            {"PLATFORM_TEST_MAX_FRAMES", std::to_string(kMaxFrames)},
        };
        env.insert(env.end(), changes.begin(), changes.end());
        return env;
    }

    Ended exportMap(const std::string& format, const fs::path& in, const fs::path& out,
                    const std::vector<support::EnvChange>& changes = {}) {
        return runToEnd({tiled, "--export-map", format, in.string(), out.string()},
                        environment(changes), folder.path);
    }

    // What the extension left in the temporary folder (Tiled's own lock file aside).
    std::vector<std::string> leftBehind() {
        std::vector<std::string> left;
        for (const std::string& name : support::namesIn(folder.file("tmp"))) {
            if (name.rfind("platform-test-tiled", 0) == 0) {
                left.push_back(name);
            }
        }
        return left;
    }

    std::string tiled;
    support::TempFolder folder;
};

TEST_F(TiledExtension, ExportFormatsListsTheFormat) {
    const Ended formats = runToEnd({tiled, "--export-formats"}, environment(), folder.path);
    EXPECT_NE(formats.out.find(std::string(" ") + kFormat + "\n"), std::string::npos)
        << formats.out << formats.err;
}

// Shipped levels with objects, a power-up, one-pixel ledges and merged tiles: the added layer
// against --each's table and the solver's own paths, every other layer as the plain JSON export
// writes it; and level one exported again, the layer is replaced. (tile-floor and long take the
// same ways through the extension with ten times the objects, and so the searches.)
TEST_F(TiledExtension, ExportAddsEachObjectsFewestFramesAndKeepsTheOtherLayers) {
    for (const std::string name : {"level-one", "ledge", "narrow-shaft", "tile-floor-merged"}) {
        const fs::path level = fs::path(LEVELS_DIR) / (name + ".tmj");
        SCOPED_TRACE(name);
        const fs::path annotated = folder.file(name + "-annotated.tmj");
        const fs::path plain = folder.file(name + "-plain.tmj");
        const Ended exported = exportMap(kFormat, level, annotated);
        ASSERT_EQ(exported.status, 0) << exported.err;
        ASSERT_EQ(exportMap("json", level, plain).status, 0);
        EXPECT_EQ(leftBehind(), std::vector<std::string>{});

        const json got = readJson(annotated);
        const json want = readJson(plain);
        ASSERT_FALSE(got.is_discarded() || want.is_discarded());
        EXPECT_EQ(mapFields(got).dump(1), mapFields(want).dump(1));
        const json& layers = got["layers"];
        ASSERT_EQ(layers.size(), want["layers"].size() + 1);
        for (std::size_t i = 0; i < want["layers"].size(); ++i) {
            EXPECT_EQ(layers[i].dump(1), want["layers"][i].dump(1)) << "layer " << i;
        }
        const json& added = layers.back();
        EXPECT_EQ(added["name"], kLayer);
        EXPECT_EQ(added["type"], "objectgroup");

        std::map<std::string, json> objects;
        for (const json& object : added["objects"]) {
            objects[object["name"].get<std::string>()] = object;
        }
        const std::vector<EachRow> rows = eachTable(level, folder.path);
        ASSERT_FALSE(rows.empty());
        std::size_t expected = 0;
        for (const EachRow& row : rows) {
            const std::string number = std::to_string(row.number);
            SCOPED_TRACE("object " + number);
            const json& label = objects["frames to object " + number];
            ++expected;
            ASSERT_TRUE(label.contains("text"));
            EXPECT_EQ(label["text"]["text"], row.frames ? std::to_string(*row.frames) : "-");
            EXPECT_EQ(label["x"], row.x);
            EXPECT_EQ(label["y"], row.y - kLabelHeight);
            const std::string pathName = "path to object " + number;
            if (!row.frames) {
                EXPECT_EQ(objects.count(pathName), 0u);
                continue;
            }
            ++expected;
            const json& line = objects[pathName];
            ASSERT_TRUE(line.contains("polyline"));
            std::vector<Point> path;
            for (const json& point : line["polyline"]) {
                path.push_back({line["x"].get<int>() + point["x"].get<int>(),
                                line["y"].get<int>() + point["y"].get<int>()});
            }
            ASSERT_EQ(path.size(), static_cast<std::size_t>(*row.frames));
            // The last frame touches the object and none before it does: the path is one of
            // the fewest frames.
            EXPECT_TRUE(touches(path.back(), row)) << path.back();
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                EXPECT_FALSE(touches(path[i], row)) << "frame " << i + 1 << " at " << path[i];
            }
            EXPECT_EQ(path, solverPath(level, row.number, *row.frames, folder.path));
        }
        EXPECT_EQ(objects.size(), expected);

        if (name != "level-one") {
            continue;
        }
        // The annotated map exported again has the one layer, in its place, with the same
        // objects under new ids.
        const fs::path again = folder.file(name + "-again.tmj");
        ASSERT_EQ(exportMap(kFormat, annotated, again).status, 0);
        json twice = readJson(again);
        ASSERT_EQ(twice["layers"].size(), layers.size());
        json before = added;
        json after = twice["layers"].back();
        for (json* layer : {&before, &after}) {
            layer->erase("id");
            for (json& object : (*layer)["objects"]) {
                object.erase("id");
            }
        }
        EXPECT_EQ(after.dump(1), before.dump(1));
    }
}

// A map the tools refuse, or tools that are not there, or a bad bound: the export fails with
// Tiled's error and the one line that says why, and writes nothing.
TEST_F(TiledExtension, RefusedMapsFailTheExportWithTheToolsMessage) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        std::vector<support::EnvChange> env;
        std::string message;  // empty: the solver's own line on the edited map
    };
    const std::vector<Case> cases{
        {"isometric", [](json& map) { map["orientation"] = "isometric"; }, {}, ""},
        {"rotated", [](json& map) { map["layers"][0]["objects"][1]["rotation"] = 30; }, {}, ""},
        {"no tools",
         [](json&) {},
         {{"PLATFORM_TEST_BIN", "/nonexistent"}},
         "cannot start /nonexistent/platform-solve"},
        {"bad bound",
         [](json&) {},
         {{"PLATFORM_TEST_MAX_FRAMES", "6x"}},
         "PLATFORM_TEST_MAX_FRAMES must be a whole number of frames from 1 to 1000000, not '6x'"},
    };
    json ledge = readJson(fs::path(LEVELS_DIR) / "ledge.tmj");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        json map = ledge;
        test.edit(map);
        const fs::path in = folder.file(std::string(test.name) + ".tmj");
        ASSERT_TRUE(support::writeFile(in, map.dump(1)));
        std::string message = test.message;
        if (message.empty()) {
            const Ended refused =
                runToEnd({SOLVE_BINARY, "--each", "--level", in.string()}, {}, folder.path);
            EXPECT_EQ(refused.status, 2);
            message = support::lines(refused.err).at(0);
            // The extension names the map, not the copy it gave the tool.
            message.replace(message.find(in.string()), in.string().size(), "the map");
        }
        const fs::path out = folder.file(std::string(test.name) + "-out.tmj");
        const Ended exported = exportMap(kFormat, in, out, test.env);
        EXPECT_EQ(exported.status, 1);
        EXPECT_NE(exported.err.find(message), std::string::npos) << exported.err;
        EXPECT_NE(exported.err.find(kExportFailed), std::string::npos) << exported.err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(leftBehind(), std::vector<std::string>{});
    }
}

// The editor's actions on level one opened in Tiled, in turn: the check's findings in the console
// with the command that opens each, and their block selected; the layer of fewest frames added,
// then replaced, as one step of Undo each; a long search cancelled with nothing changed and
// nothing left; and the lab (a stand-in that keeps what it was given) started on the map as it
// is, an edit not saved included, the user's file untouched.
TEST_F(TiledExtension, EditorActionsCheckSolveCancelAndPlayTheMapBeingEdited) {
    const fs::path map = folder.file("level-one.tmj");
    fs::copy_file(fs::path(LEVELS_DIR) / "level-one.tmj", map);
    const std::string original = support::readFile(map);
    const fs::path tools = folder.file("tools");
    fs::create_directories(tools);
    for (const char* tool : {"platform-check", "platform-solve", "platform-replay"}) {
        fs::create_symlink(fs::path(TOOLS_DIR) / tool, tools / tool);
    }
    const fs::path lab = folder.file("lab");
    ASSERT_TRUE(support::writeFile(tools / "platform-lab",
                                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + lab.string() +
                                       ".args\"\ncp \"$2\" \"" + lab.string() + ".tmj\"\n"));
    fs::permissions(tools / "platform-lab", fs::perms::owner_all);

    const fs::path reportFile = folder.file("report.json");
    support::Child tiledEditor;
    ASSERT_TRUE(
        tiledEditor.start({tiled, map.string()},
                          environment({{"PLATFORM_TEST_BIN", tools.string()},
                                       {"PLATFORM_TEST_DRIVER_REPORT", reportFile.string()}}),
                          folder.path));
    const bool reported =
        support::pollUntil(kEditorTimeout, [&] { return fs::exists(reportFile); });
    tiledEditor.stop();
    ASSERT_TRUE(reported) << tiledEditor.err();
    const json report = readJson(reportFile);
    ASSERT_FALSE(report.is_discarded()) << support::readFile(reportFile);
    std::map<std::string, json> stages;
    for (const json& stage : report["stages"]) {
        stages[stage["name"].get<std::string>()] = stage;
    }
    const auto spoke = [&](const std::string& stage, const std::string& line) {
        for (const json& said : stages[stage]["spoken"]) {
            if (said.get<std::string>() == line) {
                return true;
            }
        }
        return false;
    };
    const std::vector<std::string> userLayers{"level one"};
    std::vector<std::string> withOurs = userLayers;
    withOurs.push_back(kLayer);

    // The checker's own findings on the same map, each in the console with its lab command,
    // whose script is there, and the object at its block selected.
    SCOPED_TRACE(report.dump(1));
    ASSERT_EQ(stages["check"]["folders"].size(), 1u);
    const fs::path checkFolder =
        folder.file("tmp") / stages["check"]["folders"][0].get<std::string>();
    const Ended check = runToEnd({CHECK_BINARY, "--level", map.string()}, {}, folder.path);
    ASSERT_EQ(check.status, 1) << check.err;
    int findings = 0;
    for (const std::string& line : support::lines(check.out)) {
        if (line.rfind("  ", 0) != 0) {
            continue;
        }
        ++findings;
        const std::string finding = line.substr(2);
        EXPECT_TRUE(spoke("check", "warn: Check the level: " + finding)) << finding;
        const std::string name = finding.substr(0, finding.find(':'));
        const fs::path script = checkFolder / "findings" / (name + ".script");
        EXPECT_TRUE(fs::exists(script)) << script;
        EXPECT_TRUE(
            spoke("check", "log:   opens in the lab with: " + (tools / "platform-lab").string() +
                               " --level " + (checkFolder / "level-one.tmj").string() + " " +
                               script.string()));
    }
    EXPECT_EQ(findings, 1);
    // Level one's finding is at block 2, (160, 360, 40, 80): the map's left pillar.
    EXPECT_EQ(stages["check"]["selected"], json::array({"left pillar"}));

    // The layer the editor adds is the one the format exports.
    const fs::path exported = folder.file("exported.tmj");
    ASSERT_EQ(exportMap(kFormat, map, exported).status, 0);
    const json exportedLayer = readJson(exported)["layers"].back();
    const json& objects = stages["fewest"]["objects"];
    ASSERT_EQ(objects.size(), exportedLayer["objects"].size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& want = exportedLayer["objects"][i];
        EXPECT_EQ(objects[i]["name"], want["name"]);
        EXPECT_EQ(objects[i]["x"], want["x"]);
        EXPECT_EQ(objects[i]["y"], want["y"]);
        EXPECT_EQ(objects[i]["text"], want.contains("text") ? want["text"]["text"] : json(""));
        json points = json::array();
        for (const json& point : want.value("polyline", json::array())) {
            points.push_back({point["x"], point["y"]});
        }
        EXPECT_EQ(objects[i]["points"], points) << want["name"];
    }
    EXPECT_EQ(stages["fewest"]["layers"], withOurs);
    EXPECT_EQ(stages["fewest again"]["layers"], withOurs);
    EXPECT_EQ(stages["undone once"]["layers"], withOurs);
    EXPECT_EQ(stages["undone twice"]["layers"], userLayers);
    EXPECT_TRUE(spoke("fewest",
                      "log: Fewest frames to each object: 3 of 6 objects reached "
                      "within 60 frames (proven); the layer \"fewest frames\" shows "
                      "each one's frames and path"));

    // Cancelled: the map as it was, and only the check's folder left.
    EXPECT_TRUE(
        spoke("cancelled", "log: Fewest frames to each object: cancelled; nothing changed"));
    EXPECT_EQ(stages["cancelled"]["layers"], userLayers);
    EXPECT_EQ(stages["cancelled"]["folders"], stages["check"]["folders"]);

    // The lab got a copy of the map with the edit not saved (the first object 40 pixels on),
    // and the user's file is as it was.
    const std::vector<std::string> args = support::lines(support::readFile(lab.string() + ".args"));
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "--level");
    EXPECT_EQ(fs::path(args[1]).parent_path().parent_path(), folder.file("tmp"));
    const json played = readJson(lab.string() + ".tmj");
    const json shipped = readJson(map);
    ASSERT_FALSE(played.is_discarded());
    EXPECT_EQ(played["layers"][0]["objects"][0]["x"].get<int>(),
              shipped["layers"][0]["objects"][0]["x"].get<int>() + 40);
    EXPECT_EQ(support::readFile(map), original);
}

}  // namespace
