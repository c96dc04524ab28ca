// Starting installers per kind, and the exit thread.
#include "src/update_start.h"

#include <gtest/gtest.h>

#include "tests/update/update_fixture.h"

namespace orvek::app::update_testing {
namespace {

using platform::codesign::InstallerKind;

TEST(StartCommand, PerKind) {
  const std::filesystem::path path = "/tmp/orvek-update/Setup 1.exe";
  struct Row {
    InstallerKind kind;
    std::string program;
    std::vector<std::string> args;
  };
  const Row rows[] = {
      {InstallerKind::kExe, "cmd", {"/C", "start", "", path.string(), "/S", "/UPDATE", "/R"}},
      {InstallerKind::kMsi, "cmd", {"/C", "start", "", path.string(), "/S", "/UPDATE", "/R"}},
      {InstallerKind::kAppImage, path.string(), {}},
      {InstallerKind::kDeb, "xdg-open", {path.string()}},
  };
  for (const Row& row : rows) {
    StartCommand command = start_command(path, row.kind);
    EXPECT_EQ(command.program, row.program);
    EXPECT_EQ(command.args, row.args);
  }
}

using StartInstaller = UpdateTest;

// This platform has no `cmd`: a Windows installer cannot start here.
TEST_F(StartInstaller, WindowsInstallerFailsWithTheSystemText) {
  auto started = start_installer(temp_.path() / "Setup.exe", InstallerKind::kExe);
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("Failed to start installer: ")) << started.error();
  EXPECT_NE(started.error().find("cmd"), std::string::npos) << started.error();
}

TEST_F(StartInstaller, CmdIsCalledWithTheStartArguments) {
  const std::filesystem::path log = tools_.path() / "cmd.txt";
  add_tool("cmd", "printf '[%s]' \"$@\" > '" + log.string() + ".part'; mv '" + log.string() +
                      ".part' '" + log.string() + "'\n");
  ASSERT_TRUE(start_installer(temp_.path() / "Setup.msi", InstallerKind::kMsi));
  ASSERT_TRUE(wait_for_file(log));
  EXPECT_EQ(codesign_testing::read_file(log),
            "[/C][start][][" + (temp_.path() / "Setup.msi").string() + "][/S][/UPDATE][/R]");
}

TEST_F(StartInstaller, MissingImageFailsWithTheSystemText) {
  auto started = start_installer(temp_.path() / "gone.AppImage", InstallerKind::kAppImage);
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("Failed to start installer: ")) << started.error();
}

TEST(ExitAfterInstall, AsksTheLoopForCodeZeroAfterTheDelay) {
  auto app = std::make_shared<RecordingApp>();
  auto started_at = std::chrono::steady_clock::now();
  start_exit_thread(app);
  auto exit = app->wait_for_exit(std::chrono::seconds(20));
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->first, 0);
  EXPECT_GE(exit->second - started_at, kExitDelay);
}

TEST(ExitAfterInstallDeathTest, EndsTheProcessItselfWhenTheLoopIsGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto app = std::make_shared<RecordingApp>();
        app->loop_running = false;
        exit_after_install(app);
        std::_Exit(7);  // not reached when the thread ends the process
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvek::app::update_testing
