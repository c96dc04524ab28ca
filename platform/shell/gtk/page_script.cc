/*
 * Builds the JavaScript that joins a page to native code. The framework script takes the native
 * function, then keeps a map of handlers for each event name: every listen() call invokes the
 * listen command, but the unlisten command goes out only when the last handler of that event is
 * dropped. The delivery script calls the function that the framework script defined, so an event
 * reaches the handlers held in that same page.
 */
#include "platform/shell/gtk/page_script.h"

#include <nlohmann/json.hpp>

#include "platform/shell/events.h"

namespace orvek::platform::shell::gtk {
namespace {

// The native function is taken and removed before any page script runs, so only this
// script can reach it; the key never leaves the closure.
constexpr std::string_view kScript = R"JS((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__OV_SHELL__')) return;
  var ipc = window.__ovIpc;
  try { delete window.__ovIpc; } catch (e) {}
  if (typeof ipc !== 'function') return;
  var KEY = @KEY@;
  var LISTEN = @LISTEN@;
  var UNLISTEN = @UNLISTEN@;
  // A lone surrogate cannot cross to native code as UTF-8; it becomes U+FFFD, as in a
  // browser's own string arguments, rather than cutting the name short.
  var wellFormed = String.prototype.toWellFormed;
  var handlers = new Map();
  var nextId = 1;
  function invoke(name, args) {
    return new Promise(function (resolve, reject) {
      var raw = null, json = null;
      if (args instanceof ArrayBuffer) raw = new Uint8Array(args);
      else if (ArrayBuffer.isView(args)) raw = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      else json = JSON.stringify(args === undefined ? {} : args);
      name = String(name);
      if (wellFormed) name = wellFormed.call(name);
      ipc(KEY, name, json, raw, resolve, reject);
    });
  }
  function listen(event, handler) {
    event = String(event);
    if (typeof handler !== 'function') return Promise.reject('listen: the handler must be a function');
    var set = handlers.get(event);
    if (!set) { set = new Map(); handlers.set(event, set); }
    var id = nextId++;
    set.set(id, handler);
    function drop() {
      if (!set.delete(id)) return false;
      if (set.size === 0 && handlers.get(event) === set) handlers.delete(event);
      return !handlers.has(event);
    }
    return invoke(LISTEN, { event: event }).then(function () {
      return function unlisten() {
        if (drop()) invoke(UNLISTEN, { event: event }).catch(function () {});
      };
    }, function (error) { drop(); throw error; });
  }
  function deliver(event, payload) {
    var set = handlers.get(event);
    if (!set) return;
    Array.from(set.values()).forEach(function (h) {
      try { h({ event: event, payload: payload }); }
      catch (e) { setTimeout(function () { throw e; }); }
    });
  }
  var api = Object.freeze({ invoke: invoke, listen: listen });
  Object.defineProperty(window, '__OV_SHELL__', { value: api });
  Object.defineProperty(window, '__OV_SHELL_DELIVER__', { value: deliver });
})();
)JS";

// Returns a quoted JavaScript literal, so callers add no quotes of their own: a"b becomes "a\"b".
// Bytes that are not valid UTF-8 turn into U+FFFD, where the default error handler of dump() would
// throw.
std::string js_string(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Replaces the first match only. `what` must occur in `text`: otherwise find() gives npos and
// std::string::replace throws std::out_of_range.
void replace(std::string& text, std::string_view what, const std::string& with) {
  text.replace(text.find(what), what.size(), with);
}

}  // namespace

std::string framework_page_script(std::string_view invoke_key) {
  std::string script(kScript);
  replace(script, "@KEY@", js_string(invoke_key));
  // The leading @ keeps this search from matching inside @UNLISTEN@, which also ends in LISTEN@.
  replace(script, "@LISTEN@", js_string(kEventListenCommand));
  replace(script, "@UNLISTEN@", js_string(kEventUnlistenCommand));
  return script;
}

std::string event_delivery_script(std::string_view event, std::string_view payload_json) {
  // The && test makes the script do nothing in a document where the framework script has not
  // defined the function.
  std::string script = "window.__OV_SHELL_DELIVER__&&window.__OV_SHELL_DELIVER__(";
  script += js_string(event);
  script += ",";
  // Pasted in unquoted as an expression, so it must already be valid JSON: event saved with
  // payload {"n":1} ends the script in ("saved",{"n":1});
  script += payload_json;
  script += ");";
  return script;
}

}  // namespace orvek::platform::shell::gtk
