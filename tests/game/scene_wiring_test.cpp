// The scene is tied together by its objects' names. A name that the scene does not
// have stops the build with an error that names it, in every build type (nothing here
// leans on assert), and leaves no half-wired object behind.
#include "Harness.h"

#include "Game/Rules/Levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Platform {
    qf::BufferLog log;
    qf::MemoryPrefs prefs;
    qf::SeededRandom random{1};
    qf::RecordingAudio audio;
    qf::RecordingUrls urls;
    qf::ads::NoAds ads;
    qf::Engine engine{{&log, &prefs, &random, &audio, &urls, &ads}};
};

std::vector<std::string> errors(const qf::BufferLog& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines)
        if (line.error) out.push_back(line.text);
    return out;
}

TEST(SceneWiring, TheWholeTableWiresWithoutAWord) {
    Platform p;
    qf::Scene scene(p.engine, game::kSceneName);
    game::resetGameClasses();
    game::makeGameObjects(scene);
    EXPECT_TRUE(game::wireGameScene(scene));
    EXPECT_TRUE(errors(p.log).empty());
    EXPECT_NE(scene.find("quad0"), nullptr);
    game::resetGameClasses();
}

TEST(SceneWiring, AMistypedNameStopsTheBuildAndSaysWhich) {
    // Objects found one by one, the runs of numbered objects at both ends, and objects
    // that only hold components.
    const std::string last = std::to_string(kLevelCount);
    const std::string planted[] = {
        "Main Camera", "ModeSwitch", "ModeSwitchDark", "Privacy",     "Home",   "quad0",
        "quad7",       "quad15",     "Board",          "Restart",     "Level1", "Level" + last,
        "LevelR",      "LevelMenu",  "WinMessage",     "Mark" + last, "Title5", "SaveNotice",
    };
    for (const std::string& name : planted) {
        SCOPED_TRACE(name);
        Platform p;
        qf::Scene scene(p.engine, game::kSceneName);
        game::resetGameClasses();
        game::makeGameObjects(scene);
        qf::SceneObject* o = scene.find(name);
        ASSERT_NE(o, nullptr) << "the table has no " << name << " to mistype";
        o->name = name + "x"; // as a slip of the keyboard in the table would leave it
        EXPECT_FALSE(game::wireGameScene(scene));
        const std::vector<std::string> said = errors(p.log);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0],
                  "the game scene cannot be built: it has no object named \"" + name + "\"");
        EXPECT_TRUE(scene.objects().empty()) << "objects left behind, half wired";
        game::resetGameClasses();
    }
}

} // namespace
