// The update commands of the program itself, called by its panel page through
// the script interface: pieces, progress events, and the refusal of an
// installer that the build's release key does not vouch for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app_e2e/program_run.h"
#include "tests/codesign/signing.h"
#include "tests/e2e/support/fake_site.h"

namespace orvek::app::e2e {
namespace {

using nlohmann::json;
using orvek::e2e::FakeSite;
using orvek::e2e::SiteRequest;
using orvek::e2e::SiteResponse;

const std::string kHost = ORVEK_WEB_HOST;

// The page subscribes to progress before it sends anything, so no early event is lost. Each
// command is awaited before the next, and settle turns a rejection into {err: text}, which lets
// the script go on after the refusals it provokes. The 200 ms pause lets late events arrive before
// the single report is sent.
const std::string kUpdatePage = std::string("<!doctype html><html><head>") + kReportHelper + R"(
<script>
(async function () {
  var shell = window.__OV_SHELL__;
  var text = function (e) { return e && e.message ? e.message : String(e); };
  var settle = function (p) { return p.then(function (v) { return {ok: v}; },
                                            function (e) { return {err: text(e)}; }); };
  var r = {kind: 'update', events: []};
  try {
    await shell.listen('orvek://update-progress', function (e) { r.events.push(e.payload); });
  } catch (e) { r.listen = text(e); }
  r.none = await settle(shell.invoke('orvek_update_chunk', {data: 'QUJD'}));
  r.begin = await settle(shell.invoke('orvek_update_begin',
                                      {filename: 'C:\\Downloads\\Orvek 1.1.deb', total: 4}));
  r.first = await settle(shell.invoke('orvek_update_chunk', {data: 'QUJD'}));
  r.bad = await settle(shell.invoke('orvek_update_chunk', {data: 'QUJD!'}));
  r.second = await settle(shell.invoke('orvek_update_chunk', {data: 'RA=='}));
  r.install = await settle(shell.invoke('orvek_update_install', {}));
  r.name = await settle(shell.invoke('orvek_update_begin', {filename: 'setup.zip'}));
  await new Promise(function (ok) { setTimeout(ok, 200); });
  report(r);
})();
</script></head><body>panel</body></html>)";

TEST(ProgramUpdate, PiecesAndProgressReachThePageAndAnUnsignedInstallerIsRefused) {
  if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
  auto site = FakeSite::start();
  ASSERT_TRUE(site.has_value()) << site.error();
  (*site)->handle(kHost, "/report", [](const SiteRequest&) {
    return SiteResponse{204, "text/plain", "", {}};
  });
  (*site)->page(kHost, "/app/ternavo", kUpdatePage);
  codesign_testing::TempDir temp;
  codesign_testing::TempDir tools;
  const auto opened = tools.path() / "opened.txt";
  codesign_testing::write_file(tools.path() / "xdg-open",
                               "#!/bin/sh\necho \"$@\" > '" + opened.string() + "'\n");
  std::filesystem::permissions(tools.path() / "xdg-open", std::filesystem::perms::owner_all);

  // TMPDIR moves the download directory under temp, which is where the expected path below is
  // built.
  ProgramRun program({}, {{"PATH", tools.path().string() + ":/usr/bin:/bin"},
                          {"TMPDIR", temp.path().string()},
                          {"ORVEK_SHARED_SIGNIN", "0"}});
  ASSERT_TRUE(program.started());
  auto found = wait_for_reports(**site, 1, kind_is("update"));
  ASSERT_EQ(found.size(), 1u) << program.log();
  const json& r = found[0];
  // The directory part before the last backslash and the space in the name are both dropped:
  // "Orvek 1.1.deb" becomes "Orvek1.1.deb".
  const std::string path = (temp.path() / "orvek-update" / "Orvek1.1.deb").string();
  EXPECT_FALSE(r.contains("listen")) << r.dump();
  // The extra parentheses are needed because the preprocessor would split the macro arguments at
  // the commas inside the braces.
  EXPECT_EQ(r["none"], (json{{"err", "no download in progress"}}));
  EXPECT_EQ(r["begin"], (json{{"ok", path}}));
  EXPECT_EQ(r["first"], (json{{"ok", 3}}));
  EXPECT_EQ(r["bad"], (json{{"err", "bad base64"}}));
  // The refused piece added nothing, so the count goes from 3 to 4 with the one byte of "RA==".
  EXPECT_EQ(r["second"], (json{{"ok", 4}}));
  // All 4 announced bytes have arrived, so the size checks pass and the refusal is about the
  // missing signature.
  EXPECT_EQ(r["install"], (json{{"err", "untrusted installer"}}));
  EXPECT_EQ(r["name"], (json{{"err", "unsupported installer kind"}}));
  // Two events for three pieces sent after begin: the bad one reports nothing. The first
  // percentage is 3 * 100 / 4 = 75.
  EXPECT_EQ(r["events"], (json{{{"received", 3}, {"total", 4}, {"percent", 75}},
                               {{"received", 4}, {"total", 4}, {"percent", 100}}}));
  EXPECT_EQ(codesign_testing::read_file(path), "ABCD");
  EXPECT_FALSE(std::filesystem::exists(opened)) << "nothing started";
}

}  // namespace
}  // namespace orvek::app::e2e
