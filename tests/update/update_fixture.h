// A private temporary directory for the download, a recording application,
// and stand-in tools on PATH, for the self-update tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/app.h"
#include "src/update_slot.h"
#include "tests/codesign/signing.h"

namespace orvek::app::update_testing {

namespace shell = platform::shell;
using codesign_testing::SigningKey;
using codesign_testing::TempDir;

// An application without windows that records its events and exit requests.
class RecordingApp : public shell::App {
 public:
  RecordingApp() : App(std::make_shared<shell::Manifest>()) {}
  bool exit(int code) override;
  bool post(shell::Task task) override {
    task();
    return true;
  }
  bool on_loop_thread() const override { return true; }
  std::shared_ptr<shell::Window> find_window(std::string_view) override { return nullptr; }
  std::vector<std::shared_ptr<shell::Window>> windows() override { return {}; }
  std::expected<std::shared_ptr<shell::Window>, std::string> create_window(
      shell::WindowSettings) override {
    return std::unexpected(std::string("no windows here"));
  }
  std::expected<void, std::string> emit(std::string_view event,
                                        const nlohmann::ordered_json& payload) override;

  struct Event {
    std::string name;
    nlohmann::json payload;
  };
  std::vector<Event> events;
  // What exit() answers: false stands for an event loop that is already gone.
  bool loop_running = true;
  // Waits up to `limit` for an exit request; its code and when it came.
  std::optional<std::pair<int, std::chrono::steady_clock::time_point>> wait_for_exit(
      std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable exited_;
  std::optional<std::pair<int, std::chrono::steady_clock::time_point>> exit_;
};

// TMPDIR points at a fresh directory and PATH starts with a directory of
// stand-in tools, for the length of a test.
class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes an executable shell script `name` into the tools directory.
  void add_tool(const std::string& name, const std::string& body);
  // A stand-in xdg-open that records its arguments in `opened()`.
  void add_recording_xdg_open();
  std::filesystem::path opened() const { return tools_.path() / "opened.txt"; }
  // Waits for `path` to exist (a started child writes it), up to a deadline.
  static bool wait_for_file(const std::filesystem::path& path);

  std::filesystem::path download_dir() const { return temp_.path() / "orvek-update"; }

  TempDir temp_;
  TempDir tools_;
  std::shared_ptr<RecordingApp> app_ = std::make_shared<RecordingApp>();
  UpdateSlot slot_;

 private:
  std::optional<std::string> saved_tmpdir_;
  std::optional<std::string> saved_path_;
};

}  // namespace orvek::app::update_testing
