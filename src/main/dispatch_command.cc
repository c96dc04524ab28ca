#include "src/main/dispatch_command.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "build_settings.h"
#include "platform/base/try.h"
#include "platform/runtime/runtime.h"
#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "src/signin/commands.h"
#include "src/speech.h"
#include "src/update.h"
#include "src/window_commands.h"

namespace orvek::app {
namespace {

using platform::shell::Invocation;
namespace shell = platform::shell;

// Reads one argument or answers the call with the reading's rejection.
#define ORVEK_ARG(decl, expr)                          \
  auto ORVEK_CONCAT(arg_, __LINE__) = (expr);          \
  if (!ORVEK_CONCAT(arg_, __LINE__)) {                 \
    call.reject(ORVEK_CONCAT(arg_, __LINE__).error()); \
    return;                                            \
  }                                                    \
  decl = std::move(ORVEK_CONCAT(arg_, __LINE__)).value()

std::expected<std::shared_ptr<shell::Window>, std::string> calling_window(const Invocation& call) {
  if (!call.window()) return std::unexpected(call.name() + ": the caller has no window");
  return call.window();
}

std::expected<std::shared_ptr<UpdateSlot>, std::string> update_slot(const Invocation& call) {
  return call.app().state().get<UpdateSlot>();
}

// A JSON number as the 32-bit value speech works with; out of range gives
// infinity, which the rate clamp then limits.
float to_f32(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < std::numeric_limits<float>::lowest()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Bodies that arrive with their own features answer this until then, so no
// page ever mistakes a missing command for a success.
[[maybe_unused]] void not_available_yet(Invocation& call) {
  call.reject(call.name() + ": not available yet");
}

// ---- commands that run at once ----------------------------------------------

void run_tts_stop(Invocation& call) {
  tts_stop();
  call.resolve(nullptr);
}

void run_tts_speak(Invocation& call) {
  ORVEK_ARG(std::string text, shell::arg_string(call, "text"));
  ORVEK_ARG(std::optional<std::string> lang, shell::arg_optional_string(call, "lang"));
  ORVEK_ARG(std::optional<double> rate, shell::arg_optional_number(call, "rate"));
  auto spoken = tts_speak(text, lang, to_f32(rate.value_or(1.0)));
  if (!spoken) return call.reject(spoken.error());
  call.resolve(nullptr);
}

void run_tts_available(Invocation& call) { call.resolve(tts_available()); }

// An empty success answers null.
void answer_status(Invocation& call, const CommandStatus& status) {
  if (!status) return call.reject(status.error());
  call.resolve(nullptr);
}

void run_gate(Invocation& call) {
  ORVEK_ARG(auto window, calling_window(call));
  answer_status(call, gate_show(*window));
}

void run_app_ready(Invocation& call) {
  ORVEK_ARG(auto window, calling_window(call));
  answer_status(call, app_ready(*window));
}

void run_open_app_window(Invocation& call) {
  ORVEK_ARG(std::string url, shell::arg_string(call, "url"));
  answer_status(call, open_app_window(url));
}

void run_update_begin(Invocation& call) {
  ORVEK_ARG(auto slot, update_slot(call));
  ORVEK_ARG(std::string filename, shell::arg_string(call, "filename"));
  ORVEK_ARG(auto total, shell::arg_optional_unsigned(call, "total"));
  auto path = update_begin(*slot, filename, total.value_or(0));
  if (!path) return call.reject(path.error());
  call.resolve(*path);
}

void run_update_chunk(Invocation& call) {
  ORVEK_ARG(auto slot, update_slot(call));
  ORVEK_ARG(std::string data, shell::arg_string(call, "data"));
  auto received = update_chunk(call.app(), *slot, data);
  if (!received) return call.reject(received.error());
  call.resolve(*received);
}

void run_update_install(Invocation& call) {
  ORVEK_ARG(auto slot, update_slot(call));
  auto path = update_install(call.app_handle(), *slot, build::kReleaseKeyPem);
  if (!path) return call.reject(path.error());
  call.resolve(*path);
}

void run_signin_state(Invocation& call) {
  ORVEK_ARG(auto window, calling_window(call));
  call.answer(signin::signin_state(*window));
}

// ---- commands that run as tasks ---------------------------------------------

void task_window_ctl(Invocation& call) {
  ORVEK_ARG(auto window, calling_window(call));
  ORVEK_ARG(std::string op, shell::arg_string(call, "op"));
  ORVEK_ARG(auto width, shell::arg_optional_number(call, "width"));
  ORVEK_ARG(auto height, shell::arg_optional_number(call, "height"));
  answer_status(call, window_ctl(*window, op, width, height));
}

void task_open_window(Invocation& call) {
  ORVEK_ARG(std::string url, shell::arg_string(call, "url"));
  ORVEK_ARG(auto width, shell::arg_optional_number(call, "width"));
  ORVEK_ARG(auto height, shell::arg_optional_number(call, "height"));
  ORVEK_ARG(auto title, shell::arg_optional_string(call, "title"));
  answer_status(call, open_window(call.app(), url, width, height, title));
}

void task_signin_mint(Invocation& call) {
  ORVEK_ARG(auto window, calling_window(call));
  ORVEK_ARG(std::string access, shell::arg_string(call, "access"));
  signin::answer_signin_mint(std::move(call), std::move(window), std::move(access));
}

void task_signin_share(Invocation& call) {
  ORVEK_ARG(auto window, calling_window(call));
  ORVEK_ARG(std::string ticket, shell::arg_string(call, "ticket"));
  signin::answer_signin_share(std::move(call), std::move(window), std::move(ticket));
}

void task_signin_forget(Invocation& call) { signin::answer_signin_forget(std::move(call)); }

void task_signin_forget_here(Invocation& call) {
  ORVEK_ARG(auto window, calling_window(call));
  signin::answer_signin_forget_here(std::move(call), std::move(window));
}

#undef ORVEK_ARG

enum class Runs { kAtOnce, kTask };

struct Command {
  std::string_view name;
  Runs runs;
  void (*body)(Invocation&);
};

constexpr std::array<Command, 17> kCommands{{
    {"tts_stop", Runs::kAtOnce, run_tts_stop},
    {"tts_speak", Runs::kAtOnce, run_tts_speak},
    {"tts_available", Runs::kAtOnce, run_tts_available},
    {"orvek_gate_open", Runs::kAtOnce, run_gate},
    {"orvek_gate_show", Runs::kAtOnce, run_gate},
    {"orvek_app_ready", Runs::kAtOnce, run_app_ready},
    {"orvek_window_ctl", Runs::kTask, task_window_ctl},
    {"orvek_open_window", Runs::kTask, task_open_window},
    {"orvek_open_app_window", Runs::kAtOnce, run_open_app_window},
    {"orvek_update_begin", Runs::kAtOnce, run_update_begin},
    {"orvek_update_chunk", Runs::kAtOnce, run_update_chunk},
    {"orvek_update_install", Runs::kAtOnce, run_update_install},
    {"orvek_signin_mint", Runs::kTask, task_signin_mint},
    {"orvek_signin_share", Runs::kTask, task_signin_share},
    {"orvek_signin_state", Runs::kAtOnce, run_signin_state},
    {"orvek_signin_forget", Runs::kTask, task_signin_forget},
    {"orvek_signin_forget_here", Runs::kTask, task_signin_forget_here},
}};

constexpr std::array<std::string_view, 17> kNames = [] {
  std::array<std::string_view, 17> names{};
  for (std::size_t i = 0; i < kCommands.size(); ++i) names[i] = kCommands[i].name;
  return names;
}();

// Moves the whole call into a detached task on the runtime; the task reads the
// arguments and answers from a worker thread.
void start_task(Invocation& call, void (*body)(Invocation&)) {
  auto owned = std::make_shared<Invocation>(std::move(call));
  platform::runtime::Runtime::global().spawn([owned, body]() -> asio::awaitable<void> {
    body(*owned);
    co_return;
  });
}

}  // namespace

std::span<const std::string_view> dispatched_commands() { return kNames; }

bool dispatch_command(Invocation& call) {
  for (const Command& command : kCommands) {
    if (command.name != call.name()) continue;
    if (command.runs == Runs::kTask) {
      start_task(call, command.body);
    } else {
      command.body(call);
    }
    return true;
  }
  return false;
}

}  // namespace orvek::app
