// The cost of the command authority's admission check on its own, per kind of
// call, next to the cost of parsing the same page address (which the check
// does once per call). Prints one JSON line per case; compare the ratios, not
// the absolute times, on a shared machine.
//
//   bench_acl_check [CALLS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "build_settings.h"
#include "manifest/capability.h"
#include "platform/shell/acl/acl_authority.h"
#include "platform/url/url.h"

namespace {

namespace shell = orvek::platform::shell;
namespace acl = orvek::platform::shell::acl;
namespace url = orvek::platform::url;
using Clock = std::chrono::steady_clock;

// The admitted field is the verdict expected of the authority, written by hand. It is compared
// with the real verdict before timing, so a case that takes the wrong path fails the run.
struct Case {
  std::string name;
  shell::CallOrigin origin;
  bool admitted;
};

// Reads the clock once on each side of the whole loop, so the cost of the clock is spread over the
// calls. The count must be above zero because it is the divisor.
template <typename F>
double ns_per_call(int calls, F&& f) {
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) f();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 200000;
  const std::string web(orvek::build::kWebHost);
  const std::string maker(orvek::build::kMakerDomain);

  // Resolving is timed as a single run and kept out of the per-call figures: one authority is
  // built from the result and serves every case.
  const auto resolve_start = Clock::now();
  auto capability =
      std::make_shared<const acl::ResolvedCapability>(orvek::manifest::resolve_capability());
  const double resolve_us =
      std::chrono::duration<double, std::micro>(Clock::now() - resolve_start).count();
  const acl::AclAuthority authority(capability);
  std::printf("{\"name\":\"acl_resolve\",\"commands\":%zu,\"microseconds\":%.1f}\n",
              capability->allowed_commands.size(), resolve_us);

  auto origin = [](std::string window, std::string page, std::string command) {
    shell::CallOrigin o;
    o.window_label = std::move(window);
    o.frame_url = std::move(page);
    o.command = std::move(command);
    return o;
  };
  // The refused cases differ from panel_in_main mainly in one respect each: panel_in_game in the
  // window, foreign_in_main in the page's host, unknown_command in the command.
  const std::vector<Case> cases = {
      {"panel_in_main", origin("main", "https://" + web + "/panel?x=1", "tts_available"), true},
      {"subdomain_in_muldra",
       origin("orvek-muldra-a", "https://a.b." + maker + "/", "window|title"), true},
      {"stub_in_main", origin("main", "orvek://localhost/index.html", "orvek_app_ready"), true},
      {"panel_in_game", origin("orvek-game", "https://" + web + "/panel", "tts_available"), false},
      {"foreign_in_main", origin("main", "https://foreign.test/", "tts_available"), false},
      {"unknown_command", origin("main", "https://" + web + "/", "window|set_title"), false},
  };

  int wrong = 0;
  for (const Case& c : cases) {
    // A wrong verdict is counted rather than ending the run, so the remaining cases still print
    // and the exit code reports it.
    if (authority.admit(c.origin).has_value() != c.admitted) ++wrong;
    // Writes to a volatile must be carried out, which keeps the compiler from dropping the timed
    // calls as unused work.
    volatile bool sink = false;
    const double check = ns_per_call(calls, [&] { sink = authority.admit(c.origin).has_value(); });
    const double parse =
        ns_per_call(calls, [&] { sink = url::Url::parse(c.origin.frame_url).has_value(); });
    (void)sink;
    // The admitted value printed is the expected one. A check of 300 ns beside a parse of 200 ns
    // prints a ratio of 1.50.
    std::printf(
        "{\"name\":\"acl_check\",\"case\":\"%s\",\"admitted\":%s,\"calls\":%d,"
        "\"ns_per_check\":%.1f,\"ns_per_address_parse\":%.1f,\"check_over_parse\":%.2f}\n",
        c.name.c_str(), c.admitted ? "true" : "false", calls, check, parse, check / parse);
  }
  return wrong == 0 ? 0 : 1;
}
