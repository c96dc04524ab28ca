// What the sign-in tests share: a private sign-in directory (also set as
// ORVEK_SIGNIN_DIR), a credential store in memory that can be told to fail, a
// real HTTPS server standing in for the web sign-in API, and job contexts that
// reach both.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "build_settings.h"
#include "platform/runtime/runtime.h"
#include "platform/vault/memory_store.h"
#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/record.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/vault_entry.h"
#include "src/signin/jobs.h"
#include "tests/http/https_test_server.h"

namespace orvek::app::signin::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A valid stored record and the parts it is made of.
inline const std::string kUser = "user-7";
inline const std::string kRefresh = "refresh-token-0123456789";
inline const std::string kRecordText =
    R"({"v":1,"user_id":"user-7","refresh_token":"refresh-token-0123456789","updated_at":5})";

// A reply body of /api/sso/client-session.
inline std::string session_body(const std::string& user_id, const std::string& refresh) {
  return nlohmann::json{
      {"user", {{"id", user_id}}}, {"token", "session-access"}, {"refreshToken", refresh}}
      .dump();
}

// Runs `task` on the process's runtime and waits for its value.
template <typename T>
T run_task(asio::awaitable<T> task) {
  std::promise<T> promise;
  std::future<T> future = promise.get_future();
  platform::runtime::Runtime::global().spawn(
      [&]() -> asio::awaitable<void> { promise.set_value(co_await std::move(task)); });
  return future.get();
}

class SigninTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("signin-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    ::setenv("ORVEK_SIGNIN_DIR", dir_.c_str(), 1);
    ::unsetenv("ORVEK_SHARED_SIGNIN");
  }
  void TearDown() override {
    ::unsetenv("ORVEK_SIGNIN_DIR");
    ::unsetenv("ORVEK_SHARED_SIGNIN");
    fs::remove_all(dir_);
  }

  // The production client settings, with the web host sent to the test
  // server (or to `port`) on loopback.
  std::unique_ptr<platform::http::Client> client(std::optional<int> port = std::nullopt) {
    auto options = shared_signin::net::signin_client_options();
    options.ca_file = server_.ca_file();
    options.connect_to = {std::string(build::kWebHost) +
                          ":443:127.0.0.1:" + std::to_string(port.value_or(server_.port()))};
    options.head_timeout = head_timeout_;
    auto made = platform::http::Client::create(std::move(options));
    EXPECT_TRUE(made);
    return made ? std::move(*made) : nullptr;
  }

  shared_signin::SigninContext context() {
    shared_signin::SigninContext made;
    made.vault = shared_signin::vault_entry_ids();
    made.dir = dir_;
    made.lock_wait = lock_wait_;
    made.client = client(port_);
    made.store = &store_;
    return made;
  }

  // Job contexts for the directory the job was given, reaching this fixture.
  ContextMaker maker() {
    return [this](const fs::path& dir) {
      shared_signin::SigninContext made = context();
      made.dir = dir;
      return made;
    };
  }

  void store_text(const std::string& text) {
    auto entry = shared_signin::open_vault_entry(shared_signin::vault_entry_ids().service,
                                                 shared_signin::vault_entry_ids().account);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(store_.write(entry->key, entry->target_name, text));
  }
  std::optional<std::string> stored() const {
    auto entry = shared_signin::open_vault_entry(shared_signin::vault_entry_ids().service,
                                                 shared_signin::vault_entry_ids().account);
    return store_.peek(entry->key);
  }
  std::optional<shared_signin::SharedRecord> stored_record() const {
    auto text = stored();
    if (!text) return std::nullopt;
    return shared_signin::SharedRecord::from_json(*text);
  }

  std::size_t requests_to(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& request : server_.requests()) n += request.path == path;
    return n;
  }
  std::optional<orvek::testing::RecordedRequest> last_request_to(const std::string& path) const {
    std::optional<orvek::testing::RecordedRequest> last;
    for (const auto& request : server_.requests()) {
      if (request.path == path) last = request;
    }
    return last;
  }

  fs::path dir_;
  platform::vault::MemoryStore store_;
  orvek::testing::HttpsTestServer server_;
  std::chrono::milliseconds lock_wait_ = shared_signin::kLockWait;
  std::chrono::milliseconds head_timeout_ = 8s;
  std::optional<int> port_;  // another port for the API: none answers there
};

// Captures what a block writes on standard error (the sign-in log).
class StderrCapture {
 public:
  StderrCapture() { ::testing::internal::CaptureStderr(); }
  std::string take() { return ::testing::internal::GetCapturedStderr(); }
};

}  // namespace orvek::app::signin::testing
