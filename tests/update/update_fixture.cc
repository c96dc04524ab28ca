#include "tests/update/update_fixture.h"

#include <cstdlib>
#include <thread>

#include "tests/support/scoped_env.h"

namespace orvek::app::update_testing {
namespace {

using test_support::get_env;
using test_support::restore_env;

}  // namespace

bool RecordingApp::exit(int code) {
  std::lock_guard lock(mutex_);
  if (!exit_) exit_.emplace(code, std::chrono::steady_clock::now());
  exited_.notify_all();
  return loop_running;
}

std::expected<void, std::string> RecordingApp::emit(std::string_view event,
                                                    const nlohmann::ordered_json& payload) {
  events.push_back({std::string(event), payload});
  notify_listeners(event, payload);
  return {};
}

std::optional<std::pair<int, std::chrono::steady_clock::time_point>> RecordingApp::wait_for_exit(
    std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  exited_.wait_for(lock, limit, [&] { return exit_.has_value(); });
  return exit_;
}

void UpdateTest::SetUp() {
  saved_tmpdir_ = get_env("TMPDIR");
  saved_path_ = get_env("PATH");
  ::setenv("TMPDIR", temp_.path().c_str(), 1);
  ::setenv("PATH", (tools_.path().string() + ":/usr/bin:/bin").c_str(), 1);
}

void UpdateTest::TearDown() {
  restore_env("TMPDIR", saved_tmpdir_);
  restore_env("PATH", saved_path_);
}

void UpdateTest::add_tool(const std::string& name, const std::string& body) {
  codesign_testing::write_file(tools_.path() / name, "#!/bin/sh\n" + body);
  std::filesystem::permissions(tools_.path() / name, std::filesystem::perms::owner_all);
}

void UpdateTest::add_recording_xdg_open() {
  // Written whole under another name, then renamed, so a reader never sees half.
  add_tool("xdg-open", "printf '%s\\n' \"$#\" \"$@\" > '" + opened().string() + ".part' && mv '" +
                           opened().string() + ".part' '" + opened().string() + "'\n");
}

bool UpdateTest::wait_for_file(const std::filesystem::path& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace orvek::app::update_testing
