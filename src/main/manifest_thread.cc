#include "src/main/manifest_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <string>

#include "platform/runtime/fatal.h"
#include "src/app_config.h"

namespace orvek::app {
namespace {

struct Job {
  std::shared_ptr<const platform::shell::AssetProvider> assets;
  std::expected<platform::shell::Manifest, std::string> result = std::unexpected("not run");
};

void* run_job(void* raw) {
  Job* job = static_cast<Job*>(raw);
  job->result = build_app_manifest(std::move(job->assets));
  return nullptr;
}

}  // namespace

platform::shell::Manifest build_manifest_on_large_stack(
    std::shared_ptr<const platform::shell::AssetProvider> assets) {
  Job job{std::move(assets)};
  pthread_attr_t attr;
  int error = ::pthread_attr_init(&attr);
  if (error == 0) error = ::pthread_attr_setstacksize(&attr, kManifestStackBytes);
  pthread_t thread;
  if (error == 0) error = ::pthread_create(&thread, &attr, run_job, &job);
  ::pthread_attr_destroy(&attr);
  if (error != 0) {
    platform::runtime::fatal(std::string("unable to create thread with 8MiB stack: ") +
                             std::strerror(error));
  }
  ::pthread_join(thread, nullptr);
  if (!job.result) {
    std::fprintf(stderr, "the generated application manifest failed during its creation: %s\n",
                 job.result.error().c_str());
    std::fflush(stderr);
    std::exit(101);
  }
  return std::move(job.result).value();
}

}  // namespace orvek::app
