// The shared sign-in of the real program in the real webview, inside the
// sandbox with a Secret Service of its own, against the fake web application:
// the start-up ticket hand-off, the page's sign-in commands, and the reset
// after a sign-out made by another process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>

#include "shared-signin/src/record.h"
#include "shared-signin/src/vault_entry.h"
#include "tests/app_e2e/program_run.h"
#include "tests/e2e/support/fake_site.h"

// POSIX leaves this declaration to the program. sign_out_from_another_process copies the array, so
// the child keeps the sandbox's variables.
extern char** environ;

namespace orvek::app::e2e {
namespace {

using nlohmann::json;
using orvek::e2e::FakeSite;
using orvek::e2e::SiteRequest;
using orvek::e2e::SiteResponse;
using ::testing::HasSubstr;

const std::string kHost = ORVEK_WEB_HOST;
// Compared whole with the reloaded page's location.href, so the order of the query counts. The
// hand-off test spells the same path and query percent-encoded in `next`; change both together.
const std::string kPanel = "https://" + kHost + "/app/ternavo?standalone=1&sv=1.0.0.13";
const std::string kTicket = "ticket-0123456789abcdef";
// The user and the token differ from what the fake site's replies hold, so a test can tell a
// stored value from a renewed or minted one.
const std::string kRecordText =
    R"({"v":1,"user_id":"user-7","refresh_token":"stored-refresh-0123456789","updated_at":5})";

SiteResponse json_reply(json body) {
  return SiteResponse{200, "application/json", body.dump(), {}};
}

// A page that reports its load (address and cookies) and then runs `script`.
std::string page(const std::string& kind, const std::string& script = "") {
  // `loaded` is the promise of the load report, for `script` to await. The cookie is read before
  // `script` runs, so a page that sets one reports what was there before. `kind` is pasted in
  // unescaped and must hold no quote or markup.
  return std::string("<!doctype html><html><head>") + kReportHelper +
         "<script>var loaded = report({kind: '" + kind +
         "', href: location.href, cookie: document.cookie});\n" + script +
         "</script></head><body>" + kind + "</body></html>";
}

// Gives each test its own fake site, an empty sign-in directory and a vault without a record.
// Pages and records are set up first, then the test starts the program with env(), because
// start-up already reads them.
class SharedSignin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here returns from SetUp and leaves out the test body, but TearDown still runs, with
    // signin_dir_ empty.
    if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
    auto site = FakeSite::start();
    ASSERT_TRUE(site.has_value()) << site.error();
    site_ = std::move(*site);
    site_->handle(kHost, "/report", [](const SiteRequest&) {
      return SiteResponse{204, "text/plain", "", {}};
    });
    // Carries no user, only new tokens, so a renewed record has to keep the user it had.
    site_->handle(kHost, "/api/auth/refresh", [](const SiteRequest&) {
      return json_reply(
          {{"token", "fresh-access"}, {"refreshToken", "renewed-refresh-0123456789"}});
    });
    site_->handle(kHost, "/api/sso/ticket", [](const SiteRequest&) {
      return json_reply({{"ticket", kTicket}});
    });
    site_->handle(kHost, "/api/sso/client-session", [](const SiteRequest&) {
      return json_reply({{"user", {{"id", "user-42"}}},
                         {"token", "session-access"},
                         {"refreshToken", "minted-refresh-0123456789"}});
    });
    site_->handle(kHost, "/api/auth/logout", [](const SiteRequest&) { return json_reply({}); });
    char dir[] = "/tmp/orvek-signin-e2e-XXXXXX";
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    // signin_dir_ is set only after success, which keeps TearDown from removing a directory that
    // was never made.
    ASSERT_NE(::mkdtemp(dir), nullptr);
    signin_dir_ = dir;
    // The record lives in the Secret Service, not in signin_dir_, and TearDown leaves it there.
    // Without this a record from an earlier test would turn a "no-record" start into a hand-off.
    ASSERT_TRUE(shared_signin::delete_vault_record(ids_)) << "the sandbox has a Secret Service";
  }
  void TearDown() override {
    // Takes the error instead of throwing, so a failed removal does not fail the test.
    std::error_code ignored;
    if (!signin_dir_.empty()) std::filesystem::remove_all(signin_dir_, ignored);
  }
  // Also handed to the second process that signs out: both must use the same directory for the
  // running program to notice.
  std::map<std::string, std::string> env() const {
    return {{"ORVEK_SIGNIN_DIR", signin_dir_.string()}};
  }
  // The panel page: `first` on the first load, `later` on every other.
  void panel_pages(std::string first, std::string later) {
    site_->handle(kHost, "/app/ternavo",
                  [this, first = std::move(first), later = std::move(later)](const SiteRequest&) {
                    // The old value of the counter decides: 0 answers `first`, 1 and up answer
                    // `later`. The count runs for the whole test and is not reset by another call
                    // of panel_pages.
                    return SiteResponse{
                        200, "text/html; charset=utf-8", panel_loads_++ == 0 ? first : later, {}};
                  });
  }
  std::optional<shared_signin::SharedRecord> stored_record() const {
    auto loaded = shared_signin::load_shared_record(ids_);
    // Marks the test failed when the vault cannot be read, since the empty result below would
    // otherwise look like "no record".
    EXPECT_TRUE(loaded.has_value());
    return loaded ? *loaded : std::nullopt;
  }
  std::optional<SiteRequest> last_request_to(const std::string& path) const {
    std::optional<SiteRequest> last;
    for (const auto& request : site_->requests()) {
      // Later matches overwrite earlier ones, so the newest request wins. Only the path is
      // compared, not the host.
      if (request.path == path) last = request;
    }
    return last;
  }

  std::unique_ptr<FakeSite> site_;
  std::filesystem::path signin_dir_;
  shared_signin::VaultIds ids_ = shared_signin::vault_entry_ids();
  // Atomic, so the handler may count loads on another thread than the test's.
  std::atomic<int> panel_loads_ = 0;
};

// Follows one chain of values: the stored refresh token buys "fresh-access", that buys the ticket,
// and the ticket goes into the address the window opens. The hand-off page does not redirect, so
// its own address can be inspected.
TEST_F(SharedSignin, StoredRecordOpensTheTicketHandOff) {
  ASSERT_TRUE(shared_signin::write_vault_record(ids_, kRecordText));
  site_->page(kHost, "/api/sso/session", page("handoff"));
  panel_pages(page("panel"), page("panel"));
  ProgramRun program({}, env());
  ASSERT_TRUE(program.started());

  auto found = wait_for_reports(*site_, 1, kind_is("handoff"));
  ASSERT_EQ(found.size(), 1u) << program.log();
  // The panel's path and query are encoded as one value: "?" becomes %3F, "=" %3D and "&" %26. A
  // bare "&" would end `next` early and make `sv` a parameter of the hand-off address.
  EXPECT_EQ(found[0]["href"], "https://" + kHost + "/api/sso/session?ticket=" + kTicket +
                                  "&next=%2Fapp%2Fternavo%3Fstandalone%3D1%26sv%3D1.0.0.13");
  EXPECT_THAT(program.log(), HasSubstr("[orvek-signin] start: shared session \u2192 ticket "
                                       "hand-off\n"));

  auto renew = last_request_to("/api/auth/refresh");
  ASSERT_TRUE(renew);
  EXPECT_EQ(json::parse(renew->body), (json{{"refreshToken", "stored-refresh-0123456789"}}));
  auto ticket = last_request_to("/api/sso/ticket");
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->headers["Authorization"], "Bearer fresh-access");
  auto record = stored_record();
  ASSERT_TRUE(record);
  // The user is still the stored one while the refresh token is the one from the reply, so the
  // record was updated, not replaced by a minted one.
  EXPECT_EQ(record->user_id, "user-7");
  EXPECT_EQ(record->refresh_token, "renewed-refresh-0123456789");
}

// The panel page mints, asks the state and signs out here; the reset clears
// its cookie and loads the panel page again.
TEST_F(SharedSignin, PageCommandsMintStateAndForgetHere) {
  // `inv` turns a rejected command into {err: ...}, so a refusal arrives as data and the sequence
  // goes on. The report is awaited before forget_here, because the reset replaces the page and
  // could cut the request off; the answer of forget_here itself is not awaited for the same
  // reason.
  const std::string sequence = R"(
var inv = function (name, args) {
  return window.__OV_SHELL__.invoke(name, args || {}).then(
      function (v) { return {ok: v}; },
      function (e) { return {err: e && e.message ? e.message : String(e)}; });
};
document.cookie = 'panel=1; Secure; Path=/';
(async function () {
  await loaded;
  var r = {kind: 'sequence'};
  r.state0 = await inv('orvek_signin_state');
  r.blank = await inv('orvek_signin_mint', {access: '   '});
  r.mint = await inv('orvek_signin_mint', {access: 'page-access'});
  r.state1 = await inv('orvek_signin_state');
  r.cookie = document.cookie;
  await report(r);
  inv('orvek_signin_forget_here');
})();
)";
  panel_pages(page("panel", sequence), page("reloaded"));
  ProgramRun program({}, env());
  ASSERT_TRUE(program.started());

  auto sequence_reports = wait_for_reports(*site_, 1, kind_is("sequence"));
  ASSERT_EQ(sequence_reports.size(), 1u) << program.log();
  const json& r = sequence_reports[0];
  EXPECT_EQ(r["state0"], (json{{"ok", {{"signed_in", false}}}}));
  // Three spaces count as no token at all.
  EXPECT_EQ(r["blank"], (json{{"err", "bad-token"}}));
  EXPECT_EQ(r["mint"], (json{{"ok", true}}));
  EXPECT_EQ(r["state1"], (json{{"ok", {{"signed_in", true}}}}));
  // Shows that the cookie was really set; without this the empty cookie after the reload would
  // prove nothing.
  EXPECT_EQ(r["cookie"], "panel=1");
  auto ticket = last_request_to("/api/sso/ticket");
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->headers["Authorization"], "Bearer page-access");

  auto reloaded = wait_for_reports(*site_, 1, kind_is("reloaded"));
  ASSERT_EQ(reloaded.size(), 1u) << program.log();
  EXPECT_EQ(reloaded[0]["href"], kPanel);
  EXPECT_EQ(reloaded[0]["cookie"], "") << "the browsing data was cleared";
  // Checked after the reload was reported, when the removal, logged before the clearing, is
  // already done.
  EXPECT_FALSE(stored_record());

  const std::string log = program.log();
  EXPECT_THAT(log, HasSubstr("[orvek-signin] start: own sign-in (no-record)\n"));
  EXPECT_THAT(log, HasSubstr("[orvek-signin] mint: bad-token\n"));
  EXPECT_THAT(log, HasSubstr("[orvek-signin] mint: shared record written\n"));
  // One substring over two lines, so the record must go before the cookies do, with no other line
  // between them.
  EXPECT_THAT(log, HasSubstr("[orvek-signin] forget: record removed\n"
                             "[orvek-signin] forget: this app clears its cookies now\n"));
  // The access token the page passed in must not reach the log.
  EXPECT_THAT(log, ::testing::Not(HasSubstr("page-access")));
}

// Runs `orvek-ternavo --orvek-signout` as a second process; its exit code.
int sign_out_from_another_process(const std::map<std::string, std::string>& env) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // Pointers are taken only once env_strings is complete. Adding a string later could move the
  // others and leave these dangling.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = ORVEK_PROGRAM, flag = "--orvek-signout";
  char* argv[] = {program.data(), flag.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number rather than setting errno, so anything but 0 means no
  // child to wait for.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which no exit code (0 to 255) can be mistaken for.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// No record is stored here, yet the sign-out has to exit with 0 and the window has to be reset.
// The first load is awaited before signing out, so there is a running page to reset and the second
// load can only come after it.
TEST_F(SharedSignin, SignOutElsewhereResetsTheMainWindow) {
  panel_pages(page("panel", "document.cookie = 'panel=1; Secure; Path=/';"), page("reloaded"));
  ProgramRun program({}, env());
  ASSERT_TRUE(program.started());
  ASSERT_EQ(wait_for_reports(*site_, 1, kind_is("panel")).size(), 1u) << program.log();

  EXPECT_EQ(sign_out_from_another_process(env()), 0);
  // Quit condition: the reloaded page's report (the watch checks every 1.5 s).
  auto reloaded = wait_for_reports(*site_, 1, kind_is("reloaded"), std::chrono::seconds(20));
  ASSERT_EQ(reloaded.size(), 1u) << program.log();
  EXPECT_EQ(reloaded[0]["href"], kPanel);
  EXPECT_EQ(reloaded[0]["cookie"], "");
  EXPECT_THAT(program.log(),
              HasSubstr("[orvek-signin] signed out elsewhere: clearing this app's cookies and "
                        "showing the sign-in wall\n"));
}

}  // namespace
}  // namespace orvek::app::e2e
