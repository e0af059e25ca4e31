// jichuan-search on a real terminal (tmux): a page's control bytes, which set
// a terminal's title and clear its screen, never reach it raw, in rows or in
// messages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_run.h"
#include "tests/temporary_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;

// A title that, written raw, names the pane "PWNED" and clears its screen.
constexpr std::string_view kHostileTitle =
    "A\x1B]0;PWNED\x07"
    "B\x1B[2JC";

const std::string kPage =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">"
    "</head><body><div id=\"content_left\">"
    "<div class=\"result c-container\" id=\"1\"><h3 class=\"t\"><a href=\"http://h/x\">" +
    std::string(kHostileTitle) + "</a></h3></div></div></body></html>\n";

// A tmux server of the test's own (its socket in the test's folder), stopped
// whatever happens. Each window's shell ends a minute after its script, so
// even a server the test could not stop goes away.
class TmuxServer {
 public:
  explicit TmuxServer(const fs::path& folder) : folder_(folder), socket_(folder / "tmux.sock") {}
  ~TmuxServer() { Tmux({"kill-server"}); }

  // Runs `script` (sh) in a new session `name` of 160 columns.
  void Start(const std::string& name, const std::string& script) {
    const fs::path file = folder_ / (name + ".sh");
    std::ofstream(file) << script << "\necho SCRIPT-DONE\nsleep 60\n";
    const ProcessResult started =
        Tmux({"new-session", "-d", "-s", name, "-x", "160", "-y", "40", "sh " + file.string()});
    ASSERT_EQ(started.status, 0) << started.err;
  }

  // The pane's text once its script is done (or after 30 seconds).
  std::string ScreenWhenDone(const std::string& name) {
    std::string screen;
    for (int i = 0; i < 300; ++i) {
      screen = Tmux({"capture-pane", "-p", "-t", name}).out;
      if (screen.find("SCRIPT-DONE") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return screen;
  }

  std::string PaneTitle(const std::string& name) {
    return Tmux({"display-message", "-p", "-t", name, "#{pane_title}"}).out;
  }

 private:
  ProcessResult Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", socket_.string(), "-f", "/dev/null"});
    return test_support::RunIn(folder_, "/usr/bin/tmux", args);
  }

  fs::path folder_;
  fs::path socket_;
};

TEST(CliTerminalTest, PageCannotRetitleOrClearThePane) {
  if (!fs::exists("/usr/bin/tmux")) GTEST_SKIP() << "no tmux (scripts/install-deps)";
  TemporaryFolder folder("cli_terminal_");
  const fs::path page = folder.Path() / "page.html";
  std::ofstream(page, std::ios::binary) << kPage;
  const std::string program = JICHUAN_SEARCH_BINARY;
  TmuxServer tmux(folder.Path());

  // What the same page does when its bytes do reach the terminal raw, through
  // a pipe: the proof that the pane would show the harm.
  tmux.Start("raw", "echo BEFORE; " + program + " --page " + page.string() + " | cat");
  const std::string raw_screen = tmux.ScreenWhenDone("raw");
  ASSERT_EQ(tmux.PaneTitle("raw"), "PWNED\n") << "tmux no longer takes a title from the page";
  ASSERT_EQ(raw_screen.find("BEFORE"), std::string::npos) << raw_screen;

  tmux.Start("shown", "echo BEFORE; " + program + " --page " + page.string() + "; " + program +
                          " -f csv --page " + page.string() + "; " + program +
                          " --page \"$(printf '" + "m\\033]0;PWNED\\007\\033[2J')\"");
  const std::string screen = tmux.ScreenWhenDone("shown");
  EXPECT_NE(tmux.PaneTitle("shown"), "PWNED\n");
  EXPECT_NE(screen.find("BEFORE"), std::string::npos) << screen;
  // The pane shows the TSV row's tab as blanks.
  EXPECT_NE(screen.find("A\\x1B]0;PWNED\\x07B\\x1B[2JC  "), std::string::npos) << screen;
  EXPECT_NE(screen.find("A\\x1B]0;PWNED\\x07B\\x1B[2JC,http://h/x"), std::string::npos) << screen;
  EXPECT_NE(screen.find("cannot open the page m\\x1B]0;PWNED\\x07\\x1B[2J"), std::string::npos)
      << screen;
}

}  // namespace
}  // namespace jichuan
