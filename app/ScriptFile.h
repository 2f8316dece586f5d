// Reading a script for the runner from a file or standard input, in bounded pieces:
// only a regular file or a pipe is read, no line may pass the runner's longest line,
// and no script the longest script.
#pragma once

#include <cstddef>
#include <string>

namespace app {

// The longest script read, in bytes.
inline constexpr std::size_t kMaxScriptBytes = 4 * 1024 * 1024;
// How a longer one is refused, after "cannot read NAME: " (the page says it too).
inline constexpr const char* kTooLongWords = "it is longer than 4194304 bytes";

struct ScriptText {
    std::string text;    // the script, when `problem` is empty
    std::string problem; // what is wrong, naming the file
    int line = 0;        // the line at fault, or 0
    // "quadflip: script: PROBLEM" or "quadflip: script:LINE: PROBLEM", as the runner
    // reports a bad line.
    std::string message() const;
};

// `path` "-" is standard input.
ScriptText readScript(const std::string& path);

} // namespace app
