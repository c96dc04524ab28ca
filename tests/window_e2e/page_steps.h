// Pages that wait for the test: a page fetches "/proceed?step=NAME" and its
// answer comes only once the test has released that step (or after a
// generous deadline), so the test can look at the windows in between.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "tests/e2e/support/fake_site.h"

namespace orvek::app::e2e {

class PageSteps {
 public:
  // Serves "/proceed" for `host` on `site`.
  void serve(orvek::e2e::FakeSite& site, const std::string& host) {
    site.handle(host, "/proceed", [this](const orvek::e2e::SiteRequest& request) {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::seconds(60),
                        [&] { return released_.contains(request.query); });
      return orvek::e2e::SiteResponse{200, "text/plain", "go", {}};
    });
  }
  void release(const std::string& step) {
    {
      std::lock_guard lock(mutex_);
      released_.insert("step=" + step);
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> released_;
};

// Script helpers for fake pages: call(name, args) answers the value ("null"
// for null) or "error: " and the rejection text; proceed(step) waits for the
// test.
inline constexpr char kPageHelpers[] = R"(<script>
function report(o){return fetch('/report',{method:'POST',body:JSON.stringify(o)});}
function proceed(step){return fetch('/proceed?step='+step);}
async function call(name,args){
  try{var v=await window.__OV_SHELL__.invoke(name,args||{});return v===null?'null':v;}
  catch(e){return 'error: '+(e&&e.message?e.message:String(e));}
}
</script>)";

}  // namespace orvek::app::e2e
