// The update commands in the real shell framework: a page in a real webview
// sends a signed package in pieces, hears the progress events, has it
// installed, and the application then ends with code 0 after the delay,
// with several windows open.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "src/update.h"
#include "src/update_start.h"
#include "tests/e2e/support/fake_site.h"
#include "tests/e2e/support/shell_harness.h"
#include "tests/update/update_fixture.h"

namespace orvek::app::update_testing {
namespace {

namespace shell = platform::shell;
using orvek::e2e::FakeSite;
using orvek::e2e::Reports;
using Clock = std::chrono::steady_clock;

constexpr const char* kApp = "https://app.orvek.example";

std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                      (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                      static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(n >> shift) & 63]);
  }
  if (i < bytes.size()) {
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

class UpdateInWebview : public UpdateTest {
 protected:
  void SetUp() override {
    if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
    UpdateTest::SetUp();
    auto started = FakeSite::start();
    ASSERT_TRUE(started) << started.error();
    site_ = std::move(*started);
  }

  // The update commands with `release_key`, and "report".
  shell::CommandDispatcher dispatcher(std::string release_key) {
    return [this, release_key](shell::Invocation& call) {
      if (call.name() == "report") {
        reports_.add(shell::arg_string(call, "key").value_or("?"),
                     shell::arg_string(call, "value").value_or("?"));
        call.resolve(nullptr);
        return true;
      }
      auto slot = call.app().state().get<UpdateSlot>();
      if (!slot) return false;
      if (call.name() == "orvek_update_begin") {
        auto path =
            update_begin(**slot, shell::arg_string(call, "filename").value_or(""),
                         shell::arg_optional_unsigned(call, "total").value_or(0).value_or(0));
        call.answer(path ? shell::Reply(*path) : std::unexpected(path.error()));
        return true;
      }
      if (call.name() == "orvek_update_chunk") {
        auto received =
            update_chunk(call.app(), **slot, shell::arg_string(call, "data").value_or(""));
        call.answer(received ? shell::Reply(*received) : std::unexpected(received.error()));
        return true;
      }
      if (call.name() == "orvek_update_install") {
        auto path = update_install(call.app_handle(), **slot, release_key);
        installed_at_ = Clock::now();
        call.answer(path ? shell::Reply(*path) : std::unexpected(path.error()));
        return true;
      }
      return false;
    };
  }

  // The main window's page and two more windows.
  shell::SetupHook setup() {
    return [](shell::App& app) -> std::expected<void, std::string> {
      app.state().emplace<UpdateSlot>();
      for (const char* label : {"main", "second", "third"}) {
        shell::WindowSettings settings;
        settings.label = label;
        settings.url = shell::WebviewUrl::external(
            std::string(kApp) + (std::string(label) == "main" ? "/update" : "/idle"));
        if (auto window = app.create_window(settings); !window) {
          return std::unexpected(window.error());
        }
      }
      return {};
    };
  }

  // Sends `bytes` as `name` in two pieces, then installs; reports each answer.
  void serve_update_page(const std::string& name, const std::string& bytes) {
    std::string text = base64(bytes);
    std::size_t half = text.size() / 8 * 4;
    site_->page("app.orvek.example", "/idle", "<!doctype html><p>idle</p>");
    site_->page("app.orvek.example", "/update",
                R"(<!doctype html><script>
const shell = window.__OV_SHELL__;
const report = (key, value) => shell.invoke('report', {key: key, value: String(value)});
const settle = (p) => p.then((v) => 'ok:' + JSON.stringify(v), (e) => 'err:' + e);
(async () => {
  const seen = [];
  await shell.listen('orvek://update-progress', (e) => seen.push(JSON.stringify(e.payload)));
  await report('begin', await settle(shell.invoke('orvek_update_begin',
      {filename: ')" +
                    name + R"(', total: )" + std::to_string(bytes.size()) + R"(})));
  await report('chunk', await settle(shell.invoke('orvek_update_chunk', {data: ')" +
                    text.substr(0, half) + R"('})));
  await report('chunk', await settle(shell.invoke('orvek_update_chunk', {data: ')" +
                    text.substr(half) + R"('})));
  await new Promise((r) => setTimeout(r, 100));
  await report('events', seen.join(' '));
  await report('install', await settle(shell.invoke('orvek_update_install', {})));
})().catch((e) => report('exception', e));
</script>)");
  }

  std::unique_ptr<FakeSite> site_;
  Reports reports_;
  std::optional<Clock::time_point> installed_at_;
};

TEST_F(UpdateInWebview, SignedPackageIsOpenedAndTheApplicationEndsWithCodeZero) {
  add_recording_xdg_open();
  auto key = SigningKey::generate(SigningKey::Type::kRsa);
  const std::string package = codesign_testing::sign_deb(codesign_testing::unsigned_deb(), key);
  serve_update_page("Orvek_1.1_amd64.deb", package);
  const std::string path = (download_dir() / "Orvek_1.1_amd64.deb").string();

  auto code = orvek::e2e::run_shell(
      orvek::e2e::test_manifest(
          std::make_shared<orvek::e2e::TestAuthority>(std::set<std::string>{kApp})),
      dispatcher(key.public_pem()), setup());
  auto ended_at = Clock::now();

  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 0) << "not the harness's time limit";
  EXPECT_TRUE(reports_.all("exception").empty()) << reports_.first("exception");
  EXPECT_EQ(reports_.first("begin"), "ok:" + nlohmann::json(path).dump());
  std::vector<std::string> chunks = reports_.all("chunk");
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1], "ok:" + std::to_string(package.size()));
  const std::string events = reports_.first("events");
  EXPECT_NE(events.find("\"percent\":100"), std::string::npos) << events;
  EXPECT_NE(events.find("\"received\":" + std::to_string(package.size())), std::string::npos)
      << events;
  EXPECT_EQ(reports_.first("install"), "ok:" + nlohmann::json(path).dump());
  EXPECT_EQ(codesign_testing::read_file(opened()), "1\n" + path + "\n");
  ASSERT_TRUE(installed_at_);
  EXPECT_GE(ended_at - *installed_at_, kExitDelay);
}

TEST_F(UpdateInWebview, UntrustedPackageLeavesTheApplicationRunning) {
  add_recording_xdg_open();
  auto key = SigningKey::generate(SigningKey::Type::kEc);
  serve_update_page("orvek.deb", codesign_testing::unsigned_deb());
  auto code = orvek::e2e::run_shell(
      orvek::e2e::test_manifest(
          std::make_shared<orvek::e2e::TestAuthority>(std::set<std::string>{kApp})),
      dispatcher(key.public_pem()), setup(), std::chrono::seconds(8));
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, orvek::e2e::kTimedOut) << "only the harness's time limit ended it";
  EXPECT_EQ(reports_.first("install"), "err:untrusted installer");
  EXPECT_FALSE(std::filesystem::exists(opened()));
}

}  // namespace
}  // namespace orvek::app::update_testing
