// The URL opener with a fake xdg-open first on PATH: a shell script that records the
// arguments it was given. The real xdg-open is never run here.
#include "TempDir.h"

#include "host/Basic.h"
#include "host/Engine.h"
#include "host/native/SpawnUrlOpener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Puts a fake xdg-open first on PATH for the life of the object. Each run writes a file
// of its own (runs may overlap): the argument count, then each argument, each ended by
// a NUL byte.
class FakeXdgOpen {
  public:
    explicit FakeXdgOpen(const std::string& extra = "") {
        const fs::path bin = dir_.path() / "bin";
        fs::create_directory(bin);
        calls_ = dir_.path() / "calls";
        fs::create_directory(calls_);
        const fs::path script = bin / "xdg-open";
        writeBytes(script, "#!/bin/sh\n" + extra +
                               "{ printf '%s\\0' \"$#\"; printf '%s\\0' \"$@\"; } > '" +
                               calls_.string() + "/call.'$$\n");
        fs::permissions(script, fs::perms::owner_all);
        const char* old = std::getenv("PATH");
        if (old) oldPath_ = old;
        ::setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
    }
    ~FakeXdgOpen() { ::setenv("PATH", oldPath_.c_str(), 1); }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    // Every call so far, each as its list of arguments.
    std::vector<std::vector<std::string>> calls() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& entry : fs::directory_iterator(calls_)) {
            const std::string bytes = readBytes(entry.path());
            std::vector<std::string> fields;
            size_t at = 0;
            for (size_t nul; (nul = bytes.find('\0', at)) != std::string::npos; at = nul + 1)
                fields.push_back(bytes.substr(at, nul - at));
            EXPECT_FALSE(fields.empty()) << entry.path();
            if (fields.empty()) continue;
            EXPECT_EQ(fields[0], std::to_string(fields.size() - 1)) << entry.path();
            out.emplace_back(fields.begin() + 1, fields.end());
        }
        return out;
    }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    fs::path calls_;
    std::string oldPath_;
};

TEST(SpawnUrlOpener, RefusesWhatIsNotAWebPage) {
    const char* refused[] = {"",
                             "javascript:alert(1)",
                             "JavaScript://example.org/%0aalert(1)",
                             "file:///etc/passwd",
                             "ftp://example.org/file",
                             "mailto:someone@example.org",
                             "example.org",
                             "http://",
                             "https://",
                             "http:///path-without-host",
                             "https://exa mple.org/",
                             "https://example.org/\tx",
                             "https://example.org/\nx",
                             "https://example.org/\x7f",
                             " https://example.org/",
                             "-https://example.org/"};
    FakeXdgOpen fake;
    qf::BufferLog log;
    qf::SpawnUrlOpener opener(&log);
    for (const std::string url : refused) {
        log.lines.clear();
        EXPECT_FALSE(opener.open(url)) << url;
        ASSERT_EQ(log.lines.size(), 1u) << url;
        EXPECT_TRUE(log.lines[0].error);
        EXPECT_NE(log.lines[0].text.find("'" + url + "'"), std::string::npos) << log.lines[0].text;
    }
    EXPECT_TRUE(opener.waitForChildren(0ms));
    EXPECT_TRUE(fake.calls().empty()) << "a refused URL reached xdg-open";
}

// The game's own pages open from the program's own folders as file:// URLs of the
// real copy, and nothing else of the file system ever opens.
TEST(SpawnUrlOpener, OwnPageOpensTheShippedCopyAndNoOtherFile) {
    FakeXdgOpen fake;
    TempDir files;
    const fs::path missing = files / "nothing-here";
    const fs::path build = files / "my build";
    const fs::path share = files / "share";
    fs::create_directories(build);
    fs::create_directories(share);
    writeBytes(share / "privacy.html", "<title>privacy</title>");
    writeBytes(share / "help.html", "<title>help</title>");
    writeBytes(build / "help.html", "<title>help, built</title>");
    fs::create_directory(share / "folder.html");

    qf::BufferLog log;
    qf::SpawnUrlOpener opener(&log, "xdg-open", {missing.string(), build.string(), share.string()});
    // Found in the first folder that holds it; spaces and the like percent-encoded.
    EXPECT_TRUE(opener.open("privacy.html"));
    EXPECT_TRUE(opener.open("help.html"));
    for (const char* refused :
         {"../privacy.html", "share/privacy.html", "/etc/passwd.html", "file:///etc/passwd",
          ".privacy.html", "privacy.htm", "absent.html", "folder.html", "privacy.html?x=1"})
        EXPECT_FALSE(opener.open(refused)) << refused;
    ASSERT_TRUE(opener.waitForChildren(10s));
    auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 2u);
    const std::string privacy = "file://" + fs::canonical(share / "privacy.html").string();
    std::string help = "file://" + fs::canonical(build / "help.html").string();
    help.replace(help.find("my build"), 8, "my%20build");
    for (const std::string& url : {privacy, help})
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::vector<std::string>{url}), calls.end())
            << url;
    EXPECT_EQ(log.lines.size(), 9u);
}

// The build puts the privacy page beside the program; it says what the game keeps, what
// the page asks of the network, and that the desktop program uses none. The English copy
// stays English (the program picks the language, not the page), and the page in a
// language the game speaks is beside it under the name the program asks for.
TEST(SpawnUrlOpener, BuiltProgramHasItsPrivacyPageBesideIt) {
    std::string url = qf::SpawnUrlOpener::ownPageUrl("privacy.html", {QF_APP_DIR});
    ASSERT_EQ(url.rfind("file:///", 0), 0u) << url;
    const std::string page = readBytes(fs::path(QF_APP_DIR) / "privacy.html");
    for (const char* words : {"Save", "mode", "test ads", "What is asked of the network",
                              "The desktop program does not use the network at all"})
        EXPECT_NE(page.find(words), std::string::npos) << words;
    EXPECT_EQ(page.find("location.replace"), std::string::npos) << "the English copy moves on";
    qf::SpawnUrlOpener opener(nullptr, "xdg-open", {QF_APP_DIR});
    const std::string german = qf::PagesInLanguage::pageIn("privacy.html", "de");
    ASSERT_TRUE(opener.hasOwnPage(german)) << german;
    EXPECT_NE(readBytes(fs::path(QF_APP_DIR) / german).find("<html lang=\"de\""),
              std::string::npos);
    EXPECT_FALSE(opener.hasOwnPage("privacy.xx.html"));
}

// Whatever a shell would make of these, the program gets each URL as one argument,
// byte for byte, and nothing else runs.
TEST(SpawnUrlOpener, UrlArrivesAsOneUntouchedArgument) {
    FakeXdgOpen fake;
    const std::string mark = fake.dir() / "ran";
    const std::vector<std::string> urls = {
        "https://example.org/privacy",
        "HTTP://EXAMPLE.ORG/Policy?a=1&b=2#top",
        "https://example.org/;touch${IFS}" + mark + ";$(touch${IFS}" + mark + ")`touch${IFS}" +
            mark + "`|touch${IFS}" + mark + "&&touch${IFS}" + mark + "'\"\\*?~<>!{a,b}%0a",
        "https://example.org/'$HOME'\"$PATH\">" + mark + "<" + mark,
    };
    qf::SpawnUrlOpener opener;
    for (const auto& url : urls)
        EXPECT_TRUE(opener.open(url)) << url;
    ASSERT_TRUE(opener.waitForChildren(10s));
    EXPECT_TRUE(WIFEXITED(opener.lastExitStatus()) && WEXITSTATUS(opener.lastExitStatus()) == 0);

    auto calls = fake.calls();
    ASSERT_EQ(calls.size(), urls.size());
    // The children may finish in any order.
    for (const auto& url : urls) {
        const std::vector<std::string> expected = {url};
        EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end())
            << "not received as one argument: " << url;
    }
    EXPECT_FALSE(fs::exists(mark)) << "a shell read the URL";
}

// The game does not wait for the browser, and the child is reaped once it ends.
TEST(SpawnUrlOpener, ReturnsAtOnceAndReapsTheChild) {
    TempDir gate;
    const std::string go = gate / "go";
    FakeXdgOpen fake("while [ ! -e '" + go + "' ]; do sleep 0.02; done\n");
    qf::SpawnUrlOpener opener;
    ASSERT_TRUE(opener.open("https://example.org/"));
    EXPECT_FALSE(opener.waitForChildren(50ms)) << "the child should still be waiting";
    writeBytes(go, "");
    ASSERT_TRUE(opener.waitForChildren(10s));
    EXPECT_EQ(fake.calls().size(), 1u);
    // Nothing is left to reap: no zombie of ours remains.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(SpawnUrlOpener, ProgramThatCannotStartIsReported) {
    TempDir empty;
    const char* old = std::getenv("PATH");
    const std::string oldPath = old ? old : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    qf::BufferLog log;
    qf::SpawnUrlOpener opener(&log);
    const bool opened = opener.open("https://example.org/");
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(opened);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("xdg-open"), std::string::npos) << log.lines[0].text;
    EXPECT_TRUE(opener.waitForChildren(0ms));
}

} // namespace

namespace {

int threadsOfThisProcess() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Runs what the reaper handed to the main thread, until `done` holds or 10 s pass.
bool drainUntil(qf::MainThreadQueue& queue, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (true) {
        for (auto& task : queue.takeAll())
            task();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
}

} // namespace

// A failure exit is logged with its cause, a child still running after the bound is
// logged once and left to run; the reports reach the main thread's queue.
TEST(SpawnUrlOpener, FailureExitsAndHangsAreLogged) {
    TempDir gate;
    const std::string go = gate / "go";
    const struct {
        const char* name;
        std::string script; // before the fake records its call
        std::string says;
        bool error;
    } cases[] = {
        {"fails", "exit 3\n",
         "could not open 'https://example.org/p': xdg-open ended with exit status 3", true},
        {"is killed", "kill -9 $$\n",
         "could not open 'https://example.org/p': xdg-open was ended by signal 9", true},
        {"hangs", "while [ ! -e '" + go + "' ]; do sleep 0.02; done\n",
         "xdg-open for 'https://example.org/p' is still running after 200 ms; the game goes on "
         "without waiting for it",
         false},
    };
    for (auto& c : cases) {
        FakeXdgOpen fake(c.script);
        qf::BufferLog log;
        qf::MainThreadQueue queue;
        qf::SpawnUrlOpener opener(&log, "xdg-open", {}, 200ms);
        opener.reportOn(&queue);
        ASSERT_TRUE(opener.open("https://example.org/p")) << c.name;
        EXPECT_TRUE(drainUntil(queue, [&] { return !log.lines.empty(); })) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_EQ(log.lines[0].text, c.says) << c.name;
        EXPECT_EQ(log.lines[0].error, c.error) << c.name;
        // Reported once, and still reaped when it ends at last.
        writeBytes(go, "");
        EXPECT_TRUE(opener.waitForChildren(10s)) << c.name;
        EXPECT_TRUE(drainUntil(queue, [] { return true; }));
        EXPECT_EQ(log.lines.size(), 1u) << c.name;
        fs::remove(go);
    }
}

// However many pages are opened and still open, one thread reaps them all; each is
// reaped as it ends, and an ordinary end says nothing.
TEST(SpawnUrlOpener, OneReaperForAllChildren) {
    TempDir gate;
    const std::string go = gate / "go";
    FakeXdgOpen fake("while [ ! -e '" + go + "' ]; do sleep 0.02; done\n");
    qf::BufferLog log;
    qf::MainThreadQueue queue;
    qf::SpawnUrlOpener opener(&log, "xdg-open", {}, 1h);
    opener.reportOn(&queue);
    ASSERT_TRUE(opener.open("https://example.org/0"));
    const int withOne = threadsOfThisProcess(); // the reaper, and whatever tools add
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(opener.open("https://example.org/" + std::to_string(i)));
    EXPECT_EQ(threadsOfThisProcess(), withOne) << "a thread per child";
    EXPECT_FALSE(opener.waitForChildren(50ms)) << "the children should still be waiting";
    writeBytes(go, "");
    ASSERT_TRUE(opener.waitForChildren(10s));
    EXPECT_EQ(fake.calls().size(), 8u);
    for (auto& task : queue.takeAll())
        task();
    EXPECT_TRUE(log.lines.empty()) << log.lines[0].text;
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}
