#include "platform/shell/gtk/gtk_app.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/shell/args.h"
#include "platform/shell/events.h"
#include "platform/shell/gtk/call_json.h"
#include "platform/shell/gtk/call_message.h"
#include "platform/shell/gtk/gtk_window.h"
#include "platform/shell/gtk/page_script.h"

namespace orvek::platform::shell::gtk {
namespace {

constexpr const char* kExtensionFile = "liborvek_shell_webext.so";
constexpr const char* kExtensionDirName = "orvek-webext";

void send_reply(WebKitUserMessage* message, const Reply& reply) {
  std::string text;
  const char* name = "ok";
  if (reply) {
    text = reply->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else {
    name = "err";
    text = reply.error();
  }
  GVariant* params = g_variant_new_take_string(g_strndup(text.data(), text.size()));
  webkit_user_message_send_reply(message, webkit_user_message_new(name, params));
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<GtkShellApp*>(data);
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  std::string prefix = std::string(kAssetOrigin);
  const AssetProvider* assets = app->manifest().assets.get();
  std::optional<ResolvedAsset> asset;
  if (assets && uri.starts_with(prefix) &&
      (uri.size() == prefix.size() || uri[prefix.size()] == '/' || uri[prefix.size()] == '?' ||
       uri[prefix.size()] == '#')) {
    asset = resolve_asset(*assets, uri.substr(prefix.size()));
  }
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %.*s",
                                static_cast<int>(uri.size()), uri.data());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* bytes = new std::vector<std::uint8_t>(std::move(asset->bytes));
  GBytes* gbytes = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(gbytes)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(gbytes);
}

std::string data_dir(std::string_view base, const std::string& identifier) {
  return (std::filesystem::path(base) / (identifier.empty() ? "orvek-shell" : identifier)).string();
}

}  // namespace

std::expected<std::string, std::string> find_extension_dir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path beside = exe.parent_path() / kExtensionDirName;
    if (std::filesystem::exists(beside / kExtensionFile, ec)) return beside.string();
  }
  std::filesystem::path built = ORVEK_SHELL_WEBEXT_BUILD_DIR;
  if (std::filesystem::exists(built / kExtensionFile, ec)) return built.string();
  return std::unexpected(
      "the web-process extension " + std::string(kExtensionFile) + " is missing (looked in " +
      (exe.parent_path() / kExtensionDirName).string() + " and " + built.string() + ")");
}

GtkShellApp::GtkShellApp(std::shared_ptr<const Manifest> manifest, std::string key,
                         CommandDispatcher dispatcher)
    : App(std::move(manifest)),
      router_(
          key, this->manifest().authority,
          [this](Invocation& call) {
            if (handle_event_command(call)) return true;
            return this->manifest().facilities && this->manifest().facilities(call);
          },
          std::move(dispatcher)),
      framework_script_(this->manifest().with_script_interface ? framework_page_script(key)
                                                               : std::string()) {}

GtkShellApp::~GtkShellApp() { loop_->close(); }

std::expected<std::shared_ptr<GtkShellApp>, std::string> GtkShellApp::create(
    std::shared_ptr<const Manifest> manifest, CommandDispatcher dispatcher) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected(std::string("failed to initialise GTK: cannot open the display"));
  }
  auto key = make_invoke_key();
  if (!key) return std::unexpected(key.error());
  std::shared_ptr<GtkShellApp> app(
      new GtkShellApp(std::move(manifest), std::move(*key), std::move(dispatcher)));
  if (auto ok = app->init_web_context(); !ok) return std::unexpected(ok.error());
  return app;
}

std::expected<void, std::string> GtkShellApp::init_web_context() {
  auto dir = find_extension_dir();
  if (!dir) return std::unexpected(dir.error());
  extension_dir_ = *dir;

  const std::string& id = manifest().identifier;
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir(g_get_user_data_dir(), id).c_str(), "base-cache-directory",
      data_dir(g_get_user_cache_dir(), id).c_str(), nullptr);
  context_ = GRef<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr)));
  g_object_unref(data);

  g_signal_connect(context_.get(), "initialize-web-extensions",
                   G_CALLBACK(+[](WebKitWebContext* ctx, gpointer self) {
                     webkit_web_context_set_web_extensions_directory(
                         ctx, static_cast<GtkShellApp*>(self)->extension_dir_.c_str());
                   }),
                   this);

  std::string scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), serve_asset, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  if (const auto& icon = manifest().default_icon;
      icon && icon->rgba.size() >= std::size_t{icon->width} * icon->height * 4) {
    GBytes* bytes = g_bytes_new_static(icon->rgba.data(), icon->rgba.size());
    icon_ = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
        static_cast<int>(icon->height), static_cast<int>(icon->width * 4)));
    g_bytes_unref(bytes);
  }
  return {};
}

std::expected<int, std::string> GtkShellApp::run(const SetupHook& setup) {
  loop_->open();
  running_ = true;
  if (manifest().assets) {
    // The provider's own set-up runs once, with the application.
    manifest().assets->setup(*this);
  }
  std::optional<std::string> setup_error;
  post([this, &setup, &setup_error] {
    if (!setup) return;
    if (auto ok = setup(*this); !ok) {
      setup_error = ok.error();
      exit_code_ = 1;
      quit_loop();
    }
  });
  gtk_main();
  running_ = false;
  loop_->close();
  // Windows that are still open (after exit()) go now, while the loop's objects exist.
  auto remaining = std::move(windows_);
  for (auto& [label, window] : remaining) window->destroy();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  if (setup_error) return std::unexpected("failed to set up the application: " + *setup_error);
  return exit_code_;
}

void GtkShellApp::quit_loop() {
  if (quitting_) return;
  quitting_ = true;
  for (auto& window : windows()) static_cast<GtkShellWindow&>(*window).destroy();
  gtk_main_quit();
}

bool GtkShellApp::exit(int code) {
  return post([self = shared_from_this(), code] {
    if (self->quitting_) return;
    self->exit_code_ = code;
    self->quit_loop();
  });
}

std::shared_ptr<Window> GtkShellApp::find_window(std::string_view label) {
  auto found = loop_->run([&]() -> std::expected<std::shared_ptr<Window>, std::string> {
    auto it = windows_.find(label);
    if (it == windows_.end()) return nullptr;
    return it->second;
  });
  return found.value_or(nullptr);
}

std::vector<std::shared_ptr<Window>> GtkShellApp::windows() {
  auto all = loop_->run([&]() -> std::expected<std::vector<std::shared_ptr<Window>>, std::string> {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& [label, window] : windows_) out.push_back(window);
    return out;
  });
  return all.value_or(std::vector<std::shared_ptr<Window>>{});
}

std::expected<std::shared_ptr<Window>, std::string> GtkShellApp::create_window(
    WindowSettings settings) {
  return loop_->run([&]() -> std::expected<std::shared_ptr<Window>, std::string> {
    if (quitting_) return std::unexpected(std::string("the application is exiting"));
    if (settings.label.empty()) return std::unexpected(std::string("a window needs a label"));
    if (windows_.contains(settings.label)) {
      return std::unexpected("a window with the label `" + settings.label + "` already exists");
    }
    auto window = std::make_shared<GtkShellWindow>(this, loop_, settings.label);
    windows_.emplace(settings.label, window);
    if (auto built = window->build(settings); !built) {
      windows_.erase(settings.label);
      window->destroy();
      return std::unexpected(built.error());
    }
    return window;
  });
}

std::expected<void, std::string> GtkShellApp::emit(std::string_view event,
                                                   const nlohmann::ordered_json& payload) {
  std::string payload_json = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto delivered = loop_->run([&]() -> std::expected<void, std::string> {
    std::string script;
    for (auto& [label, window] : windows_) {
      const auto& webview = window->shell_webview();
      if (!webview->view() || !webview->subscribed(event)) continue;
      if (script.empty()) script = event_delivery_script(event, payload_json);
      webkit_web_view_evaluate_javascript(webview->view(), script.data(),
                                          static_cast<gssize>(script.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    }
    return {};
  });
  notify_listeners(event, payload);
  return delivered;
}

void GtkShellApp::window_destroyed(const std::string& label) {
  windows_.erase(label);
  if (windows_.empty() && running_ && !quitting_) {
    quitting_ = true;
    gtk_main_quit();
  }
}

bool GtkShellApp::handle_call(GtkShellWindow& window, WebKitUserMessage* message) {
  auto message_call = read_call_message(message);
  if (!message_call) return false;
  // A call without the key is dropped: nothing runs, and WebKit answers it as unhandled.
  if (!router_.accepts(message_call->key)) return false;

  GRef<WebKitUserMessage> held = GRef<WebKitUserMessage>::retain(message);
  Responder responder = [loop = loop_, held = std::move(held)](Reply reply) mutable {
    if (loop->on_loop_thread()) return send_reply(held.get(), reply);
    loop->post(
        [held = std::move(held), reply = std::move(reply)] { send_reply(held.get(), reply); });
  };

  if (message_call->main_frame) window.shell_webview()->main_frame_called(message_call->frame_uri);
  CallOrigin origin{window.label(), window.shell_webview()->label(),
                    std::string(message_call->frame_uri), message_call->main_frame,
                    std::string(message_call->name)};
  InvokeBody body;
  std::optional<std::string> bad_body;
  auto bytes = read_call_body(message, *message_call);
  if (!bytes) {
    bad_body = "the arguments could not be read";
  } else if (message_call->raw) {
    body.raw = std::move(*bytes);
  } else {
    auto json = parse_call_json(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (json) {
      body.json = std::move(*json);
    } else {
      bad_body = "the arguments are not valid JSON";
    }
  }
  Invocation call(std::move(origin), std::move(body), window.shared_from_this(),
                  window.shell_webview(), shared_from_this(), std::move(responder));
  if (bad_body) {
    call.reject("invalid args for command `" + call.name() + "`: " + *bad_body);
    return true;
  }
  router_.route(message_call->key, call);
  return true;
}

bool GtkShellApp::handle_event_command(Invocation& call) {
  bool listen = call.name() == kEventListenCommand;
  if (!listen && call.name() != kEventUnlistenCommand) return false;
  auto event = arg_string(call, "event");
  if (!event) {
    call.reject(event.error());
    return true;
  }
  if (!is_valid_event_name(*event)) {
    call.reject("invalid event name `" + *event + "`");
    return true;
  }
  if (!call.origin().is_main_frame) {
    call.reject(call.name() + ": only the main frame of a page receives events");
    return true;
  }
  auto* webview = static_cast<GtkShellWebview*>(call.webview().get());
  if (listen) {
    webview->subscribe(*event);
  } else {
    webview->unsubscribe(*event);
  }
  call.resolve(nullptr);
  return true;
}

}  // namespace orvek::platform::shell::gtk
