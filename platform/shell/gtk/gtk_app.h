// The GTK application: event loop, web context, windows and the call path's UI-process end.
//
// Thread rule: as App; the members marked "loop" run on the event-loop thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "platform/shell/app.h"
#include "platform/shell/app_builder.h"
#include "platform/shell/call_router.h"
#include "platform/shell/gtk/gobject_ref.h"
#include "platform/shell/gtk/loop_queue.h"

namespace orvek::platform::shell::gtk {

class GtkShellWindow;

class GtkShellApp : public App, public std::enable_shared_from_this<GtkShellApp> {
 public:
  static std::expected<std::shared_ptr<GtkShellApp>, std::string> create(
      std::shared_ptr<const Manifest> manifest, CommandDispatcher dispatcher);
  ~GtkShellApp() override;

  // Runs the loop until the last window closes or exit() is carried out.
  std::expected<int, std::string> run(const SetupHook& setup);

  bool exit(int code) override;
  bool post(Task task) override { return loop_->post(std::move(task)); }
  bool on_loop_thread() const override { return loop_->on_loop_thread(); }
  std::shared_ptr<Window> find_window(std::string_view label) override;
  std::vector<std::shared_ptr<Window>> windows() override;
  std::expected<std::shared_ptr<Window>, std::string> create_window(
      WindowSettings settings) override;
  std::expected<void, std::string> emit(std::string_view event,
                                        const nlohmann::ordered_json& payload) override;

  const std::shared_ptr<LoopQueue>& loop() const { return loop_; }
  WebKitWebContext* web_context() const { return context_.get(); }
  const std::string& framework_script() const { return framework_script_; }
  GdkPixbuf* default_icon() const { return icon_.get(); }

  // loop: a call arrived from `window`'s webview; false when it is not ours to answer.
  bool handle_call(GtkShellWindow& window, WebKitUserMessage* message);
  // loop: the native window is gone.
  void window_destroyed(const std::string& label);

 private:
  GtkShellApp(std::shared_ptr<const Manifest> manifest, std::string key,
              CommandDispatcher dispatcher);
  std::expected<void, std::string> init_web_context();
  bool handle_event_command(Invocation& call);
  void quit_loop();

  std::shared_ptr<LoopQueue> loop_ = std::make_shared<LoopQueue>();
  CallRouter router_;
  std::string framework_script_;
  std::string extension_dir_;
  GRef<WebKitWebContext> context_;
  GRef<GdkPixbuf> icon_;
  std::map<std::string, std::shared_ptr<GtkShellWindow>, std::less<>> windows_;  // loop
  bool running_ = false;                                                         // loop
  bool quitting_ = false;                                                        // loop
  int exit_code_ = 0;                                                            // loop
};

// The directory holding the web-process extension: next to the executable when it is there,
// else where the build put it.
std::expected<std::string, std::string> find_extension_dir();

}  // namespace orvek::platform::shell::gtk
