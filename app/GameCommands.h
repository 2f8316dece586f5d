// The runner's commands that read the game's own state: print board, print state,
// print camera, print opened, print sounds; and the values ${levels} (the fixed levels)
// and ${levelButtons} (theirs and the random level's button).
#pragma once

#include "host/Basic.h"
#include "host/ScriptRunner.h"

namespace game {

struct CommandContext {
    qf::Engine* engine = nullptr;
    qf::RecordingAudio* audio = nullptr; // null when sound really plays
    qf::RecordingUrls* urls = nullptr;   // null when pages really open
};

void addGameCommands(qf::ScriptRunner& runner, const CommandContext& ctx);

// "= board SSSS dddS dddS dddS" without the "= ".
std::string boardLine();
std::string stateLine(qf::Engine& engine);

} // namespace game
