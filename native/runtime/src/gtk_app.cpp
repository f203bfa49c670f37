// The GTK 3 + WebKitGTK backend of the application builder: windows, the
// compiled-in asset scheme, the command bridge and event delivery.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <boost/asio/post.hpp>
#include <cstdio>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "gtk_window.hpp"
#include "runtime/acl.hpp"
#include "runtime/app.hpp"
#include "runtime/bridge.hpp"
#include "runtime/builtins.hpp"
#include "runtime/downloads.hpp"
#include "runtime/executor.hpp"
#include "runtime/links.hpp"

namespace runtime {
namespace {

using gtk::GtkAppWindow;

// Runs f on the GTK main loop and waits for it. Never call from the loop.
template <class F>
auto on_main_sync(F f) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  // The packaged task carries f's result, or the exception it threw, to fut.get() on the waiting
  // thread. GLib's destroy callback frees the task; the future stays valid because it holds the
  // shared state itself.
  auto task = new std::packaged_task<R()>(std::move(f));
  auto fut = task->get_future();
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        (*static_cast<std::packaged_task<R()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer d) { delete static_cast<std::packaged_task<R()>*>(d); });
  return fut.get();
}

template <class F>
void on_main_async(F f) {
  // std::function needs f to be copyable, so whatever a lambda captures must be copyable too. GLib
  // frees the function after the call.
  auto* fn = new std::function<void()>(std::move(f));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      fn, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

// Gives 32 hex digits of 4 random bits each, 128 bits in all. The key goes into the page script
// and is handed to parse_call with each message.
std::string random_key() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 32; ++i) out += hex[rd() & 15];
  return out;
}

std::string origin_of(std::string_view uri) {
  auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return {};
  auto host_end = uri.find('/', scheme_end + 3);
  return std::string(uri.substr(0, host_end));
}

// Decoded pixels as RGBA rows without padding.
std::expected<builtins::Image, std::string> to_image(GdkPixbuf* decoded) {
  // Both branches yield a reference owned here, a new one or a new pixbuf, so the same unref
  // serves either case and the caller keeps its own.
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(decoded) ? GDK_PIXBUF(g_object_ref(decoded))
                                                      : gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
  if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba) != 8 || gdk_pixbuf_get_n_channels(rgba) != 4) {
    if (rgba) g_object_unref(rgba);
    return std::unexpected(std::string("unsupported pixel format"));
  }
  builtins::Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba);
  image.rgba.reserve(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    // Rows start stride bytes apart, which can be more than the pixels need. Just width * 4 bytes
    // are copied from each, so a 3 pixel row adds 12 bytes and its padding is left behind.
    const guint8* line = pixels + std::size_t(row) * std::size_t(stride);
    image.rgba.insert(image.rgba.end(), line, line + std::size_t{image.width} * 4);
  }
  g_object_unref(rgba);
  return image;
}

// Takes ownership of err and frees it. err may be null, as when a loader closes without an error
// but has no picture to give.
std::expected<builtins::Image, std::string> decode_failure(const char* what, GError* err) {
  std::string text = std::string(what) + ": " + (err ? err->message : "unknown image format");
  if (err) g_error_free(err);
  return std::unexpected(text);
}

// Two ways into the same RGBA form: the first function decodes bytes held in memory, the second
// reads a file by path.
builtins::ImageDecoder pixbuf_decoder() {
  return {
      [](const std::vector<std::uint8_t>& bytes) -> std::expected<builtins::Image, std::string> {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        GError* err = nullptr;
        bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &err);
        // The loader has to be closed before its last unref, so close runs even after a failed
        // write. It then gets no error slot, because err already holds the write error and a
        // GError must not be set twice.
        ok = gdk_pixbuf_loader_close(loader, ok ? &err : nullptr) && ok;
        GdkPixbuf* decoded = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
        // The loader owns the decoded pixbuf, so the pixels are copied out before the loader is
        // released below.
        std::expected<builtins::Image, std::string> out =
            decoded ? to_image(decoded) : decode_failure("cannot decode the image", err);
        g_object_unref(loader);
        return out;
      },
      [](const std::string& file) -> std::expected<builtins::Image, std::string> {
        GError* err = nullptr;
        GdkPixbuf* decoded = gdk_pixbuf_new_from_file(file.c_str(), &err);
        if (!decoded) return decode_failure("cannot read the image", err);
        auto out = to_image(decoded);
        // Unlike the loader's pixbuf, this one belongs to the caller and has to be released here.
        g_object_unref(decoded);
        return out;
      },
  };
}

class GtkApp;

// Events from any thread, in order. A burst costs the main loop a wake-up
// and each page a script per batch, not per event: the scripts queue here
// (built on the emitting thread) and the first of a batch schedules the flush.
class GtkSink : public EventSink, public std::enable_shared_from_this<GtkSink> {
 public:
  explicit GtkSink(GtkApp* app) : app_(app) {}
  void deliver(const std::string& event, const Json& payload) override;
  // Waits for a batch that is going out, then cuts the link. Handles and pending timers may keep
  // the sink alive after the app, and flush then finds a null app_ and drops the batch.
  void detach() {
    std::lock_guard lock(mu_);
    app_ = nullptr;
  }

 private:
  void flush();

  // How long events from other threads gather before they go out: well
  // under a frame, and a burst becomes a few scripts a frame.
  static constexpr guint kGatherMs = 1;

  std::mutex mu_;  // app_; held while a batch goes out
  GtkApp* app_;
  const std::thread::id loop_thread_ = std::this_thread::get_id();  // made where gtk_main runs
  std::mutex queue_mu_;  // never held across delivery, so emitters never wait for a page
  std::string queued_;   // event scripts, back to back
};

class GtkApp : public App {
 public:
  // Construct this on the thread that will run gtk_main: the sink records the current thread as
  // the loop thread, and deliver relies on that to choose between sending at once and scheduling.
  GtkApp(Context context, std::shared_ptr<StateRegistry> state, CommandHandler handler, RunOptions options)
      : context_(std::move(context)),
        state_(std::move(state)),
        handler_(std::move(handler)),
        options_(options),
        key_(random_key()),
        sink_(std::make_shared<GtkSink>(this)) {
    trusted_origin_ = context_.config.scheme + "://localhost";
    // Stays empty without a dev URL, which is_trusted and new_web_view both test for.
    if (context_.config.dev_url) dev_origin_ = origin_of(*context_.config.dev_url);
  }
  // Has to come before the windows go away, since AppHandle copies share the sink and may still
  // emit afterwards.
  ~GtkApp() override { sink_->detach(); }

  // The handle shares ownership of the sink and the state and holds no pointer to the app, so a
  // command on another thread may keep it beyond the app's life.
  AppHandle handle() const override { return AppHandle(sink_, state_); }

  // Null for an unknown label or a window already destroyed. windows_ has no lock, so call this on
  // the GTK thread.
  std::shared_ptr<Window> get_webview_window(const std::string& label) override {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
  }

  std::expected<std::filesystem::path, std::string> resource_dir() const override {
    // Packaged layout: <prefix>/bin/<exe> with resources in <prefix>/share/<product>.
    std::error_code ec;
    // The link gives the real location of the executable however it was started. Two parent steps
    // lead from /usr/bin/app to /usr, and the resources are then looked for in
    // /usr/share/<product>.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected("cannot resolve the executable: " + ec.message());
    auto dir = exe.parent_path().parent_path() / "share" / context_.config.product_name;
    // A failed lookup also returns false, so a missing directory and one that cannot be examined
    // give the same error.
    if (!std::filesystem::is_directory(dir, ec)) return std::unexpected("no resource directory at " + dir.string());
    return dir;
  }

  // Sets up the web context, builds the windows hidden, runs the setup hook, shows the windows and
  // then blocks in the GTK loop until the last one closes. An error is returned if no display
  // opens or the hook fails, in both cases before the loop starts.
  std::expected<void, std::string> start(const SetupHook& setup) {
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open a display"));
    web_context_ = webkit_web_context_new();
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context_, TRUE);
      g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }
    // The signal handlers and the scheme must be in place before the windows are created, because
    // create_window starts loading its page at once.
    g_signal_connect(web_context_, "download-started", G_CALLBACK(on_download_started), this);
    webkit_web_context_register_uri_scheme(web_context_, context_.config.scheme.c_str(), on_scheme_request, this,
                                           nullptr);
    auto* security = webkit_web_context_get_security_manager(web_context_);
    // Marked secure so that pages from the scheme are not treated as insecure content, and CORS
    // enabled so that cross-origin requests to it are permitted by its response headers.
    webkit_security_manager_register_uri_scheme_as_secure(security, context_.config.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, context_.config.scheme.c_str());

    for (const auto& wc : context_.config.windows) create_window(wc);

    // The windows already exist here but are not shown yet, so the hook can look them up and
    // adjust them before the user sees anything.
    if (setup) {
      if (auto r = setup(*this); !r) return std::unexpected("Failed to setup app: " + r.error());
    }
    for (auto& [label, w] : windows_) {
      // The hook may have shown a window itself; such a window is left alone.
      if (!gtk_widget_get_visible(GTK_WIDGET(w->gtk_window()))) w->show();
    }
    // gtk_main_quit is called when the last window is destroyed, so with no window at all the loop
    // would never end.
    if (windows_.empty()) return {};
    gtk_main();
    return {};
  }

  // Runs one or more event scripts in every trusted page.
  void deliver_scripts(const std::string& script) {
    for (auto& [label, w] : windows_) {
      // A page on another origin, such as one in a sign-on journey, gets no events. They are not
      // kept for it either: what is sent meanwhile is missed.
      if (!is_trusted(webkit_web_view_get_uri(w->web_view()))) continue;
      // The call does not wait for the script, and with no callback its result and errors are
      // dropped.
      webkit_web_view_evaluate_javascript(w->web_view(), script.c_str(), gssize(script.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    }
  }

 private:
  bool is_trusted(const char* uri) const {
    if (!uri) return false;
    std::string origin = origin_of(uri);
    // The empty check matters: origin_of("about:blank") is empty and would otherwise equal an
    // unset dev_origin_.
    return origin == trusted_origin_ || (!dev_origin_.empty() && origin == dev_origin_);
  }

  // Builds a view with its own content manager, which is how on_script_message later tells which
  // view a message came from. The returned view has a floating reference that the window takes
  // over when it is added.
  WebKitWebView* new_web_view() {
    auto* ucm = webkit_user_content_manager_new();
    std::string script = bridge::page_script(key_);
    std::string scheme_pattern = trusted_origin_ + "/*";
    std::string dev_pattern = dev_origin_.empty() ? std::string() : dev_origin_ + "/*";
    // WebKit reads this list up to the first null, so without a dev origin it ends after the
    // scheme pattern. The script carries the bridge key, and the list together with top-frame
    // injection keeps it out of other origins and subframes.
    const char* allow[] = {scheme_pattern.c_str(), dev_pattern.empty() ? nullptr : dev_pattern.c_str(), nullptr};
    auto* us = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(ucm, us);
    webkit_user_script_unref(us);
    // Connected before the handler is registered, so no message can arrive without a receiver.
    g_signal_connect(ucm, "script-message-with-reply-received::pelkor", G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "pelkor", nullptr);
    // The context, content manager and automation flag are fixed at construction, hence
    // g_object_new with properties and not setters afterwards.
    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", ucm,
                                     "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
    // The view holds its own reference to the manager.
    g_object_unref(ucm);
    auto* settings = webkit_web_view_get_settings(view);
    // Developer tools depend on a dev URL being configured; webview.internal_toggle_devtools reads
    // this same setting back.
    webkit_settings_set_enable_developer_extras(settings, context_.config.dev_url.has_value());
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    return view;
  }

  // Creates a hidden window with one web view, records it under its label and starts the load.
  // Labels are the keys of windows_, so each window needs its own.
  void create_window(const WindowConfig& wc) {
    auto* win = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(win, wc.title.c_str());
    gtk_window_set_default_size(win, int(wc.width), int(wc.height));
    if (wc.min_size) {
      GdkGeometry hints{};
      hints.min_width = int(wc.min_size->first);
      hints.min_height = int(wc.min_size->second);
      // The hint sets a lower limit for resizing; the default size above is just the starting
      // size.
      gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    auto* view = new_web_view();
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
    g_signal_connect(win, "destroy", G_CALLBACK(on_window_destroy), this);
    // Realizing creates the GDK window without showing it, so it exists before GtkAppWindow wraps
    // it and while the setup hook runs.
    gtk_widget_realize(GTK_WIDGET(win));
    auto window = std::make_shared<GtkAppWindow>(wc.label, win, view);
    windows_[wc.label] = window;
    std::string url = context_.config.dev_url ? *context_.config.dev_url : trusted_origin_ + "/" + wc.url;
    webkit_web_view_load_uri(view, url.c_str());
  }

  // Null once the window is gone, since on_window_destroy removes it from the map. builtin accepts
  // that null.
  GtkAppWindow* window_of(WebKitWebView* view) {
    for (auto& [label, w] : windows_)
      if (w->web_view() == view) return w.get();
    return nullptr;
  }

  // --- asset scheme ---------------------------------------------------------

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
    bool fell_back = false;
    // resolve may answer with index.html for a path it does not know, which lets a client-side
    // route load the page. That counts as success here and is logged just when the debug variable
    // is set.
    const EmbeddedAsset* asset = self->context_.assets.resolve(path, &fell_back);
    if (fell_back && std::getenv("QUORIN_DEBUG")) {
      std::cerr << "[runtime] asset " << path << " not found; serving index.html\n";
    }
    if (!asset) {
      GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", path.c_str());
      // The request does not take over the error, so it is freed here; the same holds for the
      // decompression error below.
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
    auto body = decompress(*asset);
    if (!body) {
      GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "%s", body.error().c_str());
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
    // g_bytes_new copies the data, because WebKit may read the stream after this function has
    // returned and body is gone.
    auto* bytes = g_bytes_new(body->data(), body->size());
    auto* stream = g_memory_input_stream_new_from_bytes(bytes);
    auto* response = webkit_uri_scheme_response_new(stream, gint64(body->size()));
    webkit_uri_scheme_response_set_content_type(response, std::string(asset->mime).c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    // The response takes ownership of the headers, so they are the one object here without a
    // matching release.
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", self->trusted_origin_.c_str());
    // Makes the web view check again before it reuses a stored copy.
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // --- command bridge ---------------------------------------------------------

  struct PendingReply {
    // Both pointers are counted references taken in on_script_message, so the reply can outlive
    // the signal. Copying the struct adds no reference: exactly one copy may go to send_reply.
    WebKitScriptMessageReply* reply;
    JSCContext* js;
  };

  // Answers the page and gives up both references, so call it once for each message and on the GTK
  // thread. A reply that is never sent leaves the page's call waiting.
  static void send_reply(PendingReply pending, const std::string& text) {
    JSCValue* value = jsc_value_new_string(pending.js, text.c_str());
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(pending.reply);
    g_object_unref(pending.js);
  }

  // Handles one call from a page: check the sender, parse, then run the command here or on the
  // blocking pool. It returns TRUE on each path to tell WebKit the reply is taken care of, now or
  // later.
  static gboolean on_script_message(WebKitUserContentManager* ucm, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    PendingReply pending{webkit_script_message_reply_ref(reply),
                         JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};

    WebKitWebView* view = nullptr;
    // The signal names the content manager and not the view; each view was given its own, so the
    // match is unique.
    for (auto& [label, w] : self->windows_)
      if (webkit_web_view_get_user_content_manager(w->web_view()) == ucm) view = w->web_view();
    // Checked for each message against the view's present address, because the same view can leave
    // the console for sign-on pages and come back.
    if (!view || !self->is_trusted(webkit_web_view_get_uri(view)) || !jsc_value_is_string(value)) {
      send_reply(pending, bridge::reply_error("bridge call refused: untrusted caller"));
      return TRUE;
    }
    gchar* raw = jsc_value_to_string(value);
    // parse_call gets the same key that new_web_view placed in the page script, and its error text
    // goes back to the page.
    auto call = bridge::parse_call(raw, self->key_);
    g_free(raw);
    if (!call) {
      send_reply(pending, bridge::reply_error(call.error()));
      return TRUE;
    }
    // Built-ins touch GTK and answer at once; everything else runs on the
    // blocking pool so a command that waits (a lock) never freezes the window.
    if (acl::is_builtin(call->cmd)) {
      // No command handler is passed on this path, and none of the built-ins on the pool path
      // below. The call finishes before the signal returns, so the raw view pointer stays valid
      // throughout.
      auto result = bridge::dispatch(*call, nullptr, self->builtin_handler(view), self->handle());
      send_reply(pending, result ? bridge::reply_ok(*result) : bridge::reply_error(result.error()));
      return TRUE;
    }
    // The task gets copies of the handle and the handler and no pointer to the app, so a command
    // still running when the app closes does not touch it.
    AppHandle app = self->handle();
    CommandHandler handler = self->handler_;
    boost::asio::post(Executor::global().blocking_pool(), [call = std::move(*call), handler, app, pending] {
      CommandResult result;
      try {
        result = bridge::dispatch(call, handler, nullptr, app);
      } catch (const std::exception& e) {
        // Turned into an error reply so that the page's call still ends; past this point the
        // exception would reach the pool instead.
        result = std::unexpected(std::string("command failed: ") + e.what());
      }
      std::string text = result ? bridge::reply_ok(*result) : bridge::reply_error(result.error());
      // JavaScript objects have to be used on the GTK thread, so the worker prepares just the text
      // and the loop sends it and releases the references.
      on_main_async([pending, text] { send_reply(pending, text); });
    });
    return TRUE;
  }

  // Looks the window up when a built-in is called, not when the handler is made. The closure holds
  // raw pointers to the app and the view, so it must not be kept after the dispatch.
  bridge::BuiltinHandler builtin_handler(WebKitWebView* view) {
    return [this, view](const std::string& name, const Json& args) -> std::optional<CommandResult> {
      return builtin(window_of(view), name, args);
    };
  }

  // Answers one built-in by name, on the GTK thread. No value means the name was not handled here,
  // an unexpected value is an error for the page, and a JSON null is a success with nothing to
  // report. Names that need no window come first, so they still work when w is null.
  std::optional<CommandResult> builtin(GtkAppWindow* w, const std::string& name, const Json& args) {
    const auto& cfg = context_.config;
    auto size_json = [](PhysicalSize s) { return Json{{"width", s.width}, {"height", s.height}}; };
    auto pos_json = [](PhysicalPosition p) { return Json{{"x", p.x}, {"y", p.y}}; };
    auto monitor_json = [&](const std::optional<Monitor>& m) -> Json {
      // A missing monitor is a valid answer and becomes JSON null, not an error.
      if (!m) return nullptr;
      return Json{{"name", m->name},
                  {"position", pos_json(m->position)},
                  {"size", size_json(m->size)},
                  {"workArea", {{"position", pos_json(m->work_area.position)}, {"size", size_json(m->work_area.size)}}},
                  {"scaleFactor", m->scale_factor}};
    };
    // Just hands out a new number, starting at 1. No listener is recorded, since deliver_scripts
    // sends events to each trusted page anyway, and so unlisten has nothing to remove.
    if (name == "event.listen") return Json(next_listener_id_++);
    if (name == "event.unlisten") return Json(nullptr);
    // Both names take the same path, so emit_to also reaches every trusted page. This runs on the
    // loop thread, so the event script is handed to the pages before the reply. A missing payload
    // is sent as null.
    if (name == "event.emit" || name == "event.emit_to") {
      auto event = args::required_string(name, args, "event");
      if (!event) return std::unexpected(event.error());
      (void)handle().emit(*event, args.value("payload", Json()));
      return Json(nullptr);
    }
    if (name == "app.name") return Json(cfg.product_name);
    if (name == "app.version") return Json(cfg.version);
    if (name == "app.identifier") return Json(cfg.identifier);
    if (name == "app.bundle_type") return Json("deb");
    if (name == "app.runtime_version") {
      return Json(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
                  std::to_string(webkit_get_micro_version()));
    }
    // A false result means the name is not one of the listener calls and the search goes on;
    // image_call below works the same way.
    if (auto r = builtins::listener_call(name, args, app_listeners_)) return r;
    if (name.starts_with("path.")) {
      auto dir = resource_dir();
      // A missing resource directory does not fail the call here. The error is passed along in the
      // environment, so path calls that do not need that directory can still be answered.
      std::expected<std::string, std::string> resources =
          dir ? std::expected<std::string, std::string>(dir->string()) : std::unexpected(dir.error());
      return builtins::path_call(name, args, builtins::process_directory_env(cfg.identifier, std::move(resources)));
    }
    if (auto r = builtins::image_call(name, args, resources_, decoder_)) return r;
    if (name == "download.show_in_folder") {
      auto path = args::required_string(name, args, "path");
      if (!path) return std::unexpected(path.error());
      // Only a file this run saved: the page cannot have any other folder opened.
      if (!saved_downloads_.contains(*path)) return std::unexpected(std::string("不是本次保存的下载文件"));
      return show_in_folder(*path);
    }
    // The calls below need a window. The view's window may already be closed, and the call then
    // counts as not handled.
    if (!w) return std::nullopt;
    // For getters that can fail: an error passes through unchanged, and conv turns a good value
    // into JSON. Getters that return a plain value are wrapped in Json directly.
    auto wrap = [](auto r, auto conv) -> CommandResult {
      if (!r) return std::unexpected(r.error());
      return conv(*r);
    };
    auto id = [](auto v) { return Json(v); };
    if (name == "window.get_all_windows") {
      Json labels = Json::array();
      // Labels come out in sorted order, because windows_ is an ordered map.
      for (auto& [label, _] : windows_) labels.push_back(label);
      return labels;
    }
    if (name == "window.title") return wrap(w->title(), id);
    if (name == "window.scale_factor") return wrap(w->scale_factor(), id);
    if (name == "window.inner_size") return wrap(w->inner_size(), size_json);
    if (name == "window.outer_size") return wrap(w->outer_size(), size_json);
    if (name == "window.inner_position") return wrap(w->inner_position(), pos_json);
    if (name == "window.outer_position") return wrap(w->outer_position(), pos_json);
    if (name == "window.current_monitor") return wrap(w->current_monitor(), monitor_json);
    if (name == "window.primary_monitor") return wrap(w->primary_monitor(), monitor_json);
    if (name == "window.available_monitors") {
      Json list = Json::array();
      for (auto& m : w->available_monitors()) list.push_back(monitor_json(m));
      return list;
    }
    if (name == "window.is_fullscreen") return wrap(w->is_fullscreen(), id);
    if (name == "window.is_maximized") return wrap(w->is_maximized(), id);
    if (name == "window.is_visible") return wrap(w->is_visible(), id);
    if (name == "window.is_focused") return Json(w->is_focused());
    if (name == "window.is_decorated") return Json(w->is_decorated());
    if (name == "window.is_resizable") return Json(w->is_resizable());
    if (name == "window.is_minimized") return Json(w->is_minimized());
    if (name == "window.is_maximizable") return Json(w->is_maximizable());
    if (name == "window.is_minimizable") return Json(w->is_minimizable());
    if (name == "window.is_closable") return Json(w->is_closable());
    if (name == "window.is_enabled") return Json(w->is_enabled());
    if (name == "window.is_always_on_top") return Json(w->is_always_on_top());
    if (name == "window.cursor_position") return wrap(w->cursor_position(), pos_json);
    if (name == "window.monitor_from_point") {
      auto x = args::required_f64(name, args, "x");
      if (!x) return std::unexpected(x.error());
      auto y = args::required_f64(name, args, "y");
      if (!y) return std::unexpected(y.error());
      for (auto& m : w->available_monitors()) {
        // The right and lower edges are excluded, so adjoining monitors never both match. With a
        // 1920 wide monitor at x = 0, x = 1919.5 is on it and x = 1920 belongs to the neighbour. A
        // monitor to the left with a negative position works the same way.
        if (*x >= m.position.x && *x < double(m.position.x) + m.size.width && *y >= m.position.y &&
            *y < double(m.position.y) + m.size.height) {
          return monitor_json(m);
        }
      }
      // A point outside the monitors is answered with null, not an error.
      return Json(nullptr);
    }
    if (name == "window.internal_toggle_maximize") {
      w->toggle_maximize();
      return Json(nullptr);
    }
    if (name == "window.theme") {
      gboolean dark = FALSE;
      // This is the GTK preference for a dark variant, so a dark theme chosen by its name alone
      // still reports "light".
      g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
      return Json(dark ? "dark" : "light");
    }
    if (name == "webview.get_all_webviews") {
      Json labels = Json::array();
      for (auto& [label, _] : windows_) labels.push_back(label);
      return labels;
    }
    // The web view is the window's single child and fills it, so its size is the window's inner
    // size and its position is fixed at 0, 0.
    if (name == "webview.webview_size") return wrap(w->inner_size(), size_json);
    if (name == "webview.webview_position") return Json{{"x", 0}, {"y", 0}};
    if (name == "webview.internal_toggle_devtools") {
      // Developer extras are on in development builds only.
      if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(w->web_view()))) {
        return std::unexpected(std::string("developer tools are off in this build"));
      }
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(w->web_view());
      // A non-null view is taken to mean that the inspector is open, so the call closes it;
      // otherwise it opens it.
      if (webkit_web_inspector_get_web_view(inspector)) {
        webkit_web_inspector_close(inspector);
      } else {
        webkit_web_inspector_show(inspector);
      }
      return Json(nullptr);
    }
    return std::nullopt;
  }

  // --- downloads ----------------------------------------------------------------

  // Files the page downloads go to the user's download directory under a
  // name of their own; the page hears the final path when the file is
  // complete ("pelkor-download-finished") or why it is not
  // ("pelkor-download-failed").
  struct DownloadJob {
    // One job per download, shared by its three signal handlers. path stays empty until a file has
    // been reserved, and failed is set once a failure has been reported or is about to be, so the
    // page hears of it once.
    GtkApp* app;
    std::string name;
    std::string path;
    bool failed = false;
  };

  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    auto* job = new DownloadJob{self, {}, {}};
    // Ties the job to the download object, which frees it when it is finalized. The handlers below
    // can therefore use the raw pointer whenever they are called.
    g_object_set_data_full(G_OBJECT(download), "quorin-download", job,
                           [](gpointer p) { delete static_cast<DownloadJob*>(p); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), job);
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), job);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), job);
  }

  // Chooses and reserves the file before any data is written. Returning TRUE tells WebKit that the
  // decision was made here, also when the download is cancelled.
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* job = static_cast<DownloadJob*>(data);
    job->name = downloads::safe_file_name(suggested ? suggested : "");
    // Null when no download directory is configured; download_dir then falls back to "Downloads"
    // in the home directory.
    const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    auto dir = downloads::download_dir(xdg ? std::optional<std::string>(xdg) : std::nullopt, g_get_home_dir());
    auto reserved = downloads::reserve(dir, job->name);
    if (!reserved) {
      // Set before the cancel, because cancelling raises "failed" on the download.
      // on_download_failed sees the flag and does not send a second event with a less useful
      // reason.
      job->failed = true;
      job->app->handle().emit("pelkor-download-failed", Json{{"fileName", job->name}, {"error", reserved.error()}});
      webkit_download_cancel(download);
      return TRUE;
    }
    // The reserved name may differ from job->name: if "report.pdf" exists, this ends in "report
    // (1).pdf".
    job->path = reserved->string();
    gchar* uri = g_filename_to_uri(job->path.c_str(), nullptr, nullptr);
    // The file at the reserved name is the empty one just made for this download.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
  }

  // Runs for network and disk errors as well as for cancels. A failure already reported by
  // on_decide_destination stops at the first check.
  static void on_download_failed(WebKitDownload*, GError* error, gpointer data) {
    auto* job = static_cast<DownloadJob*>(data);
    if (job->failed) return;
    job->failed = true;
    // Leave nothing half-written under the reserved name.
    if (!job->path.empty()) {
      std::error_code ec;
      // The error code is ignored on purpose of the report: the page should hear why the download
      // failed, not that the clean-up did.
      std::filesystem::remove(job->path, ec);
    }
    job->app->handle().emit("pelkor-download-failed",
                            Json{{"fileName", job->name}, {"error", error ? error->message : "下载失败"}});
  }

  static void on_download_finished(WebKitDownload*, gpointer data) {
    auto* job = static_cast<DownloadJob*>(data);
    // WebKit raises "finished" after "failed" too, so this signal alone does not mean the file is
    // complete.
    if (job->failed || job->path.empty()) return;
    // Recorded before the event goes out, so a page that answers it with download.show_in_folder
    // finds the path accepted.
    job->app->saved_downloads_.insert(job->path);
    auto folder = std::filesystem::path(job->path).parent_path().string();
    // fileName is taken from the final path and so includes any number that was added, while the
    // failure events carry the name before numbering.
    job->app->handle().emit("pelkor-download-finished",
                            Json{{"path", job->path},
                                 {"fileName", std::filesystem::path(job->path).filename().string()},
                                 {"folder", folder}});
  }

  // Opens the containing folder in the desktop's default program; the file itself is not selected.
  // The path has already been checked against saved_downloads_ by the caller.
  CommandResult show_in_folder(const std::string& path) {
    auto folder = std::filesystem::path(path).parent_path();
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    GError* error = nullptr;
    // If the URI could not be built nothing is launched and error stays null, which is why the
    // message below has a fallback text.
    bool ok = uri && g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (ok) return Json(nullptr);
    std::string why = error ? error->message : "没有可打开文件夹的程序";
    if (error) g_error_free(error);
    return std::unexpected("打开文件夹失败: " + why);
  }

  // --- lifecycle ----------------------------------------------------------------

  // "[runtime] first paint" is printed once the frame showing the loaded page
  // is on screen: two animation frames after load-finished (in a private
  // script world), then the next GTK paint. "[runtime] content painted"
  // follows the same way once the page marks its route content as mounted
  // (the attribute "data-content-mounted" on the root element); a mutation
  // observer waits for it, so a page that never sets it costs nothing.
  // bench/startup relies on both lines.
  static constexpr const char* kFramesDrawn =
      "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));";
  // The attribute is tested first because an observer reports later changes only; a page that was
  // already mounted would otherwise wait forever.
  static constexpr const char* kContentDrawn =
      "const d = document.documentElement;"
      "if (!d.hasAttribute('data-content-mounted')) await new Promise(r => {"
      "  const m = new MutationObserver(() => { if (d.hasAttribute('data-content-mounted')) { m.disconnect(); r(); } "
      "});"
      "  m.observe(d, { attributes: true, attributeFilter: ['data-content-mounted'] });"
      "});"
      "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));";

  // What to run in the page and what to print afterwards. The script call ends later and keeps a
  // pointer to its probe, so probes must live for the whole process.
  struct PaintProbe {
    const char* script;
    const char* line;
    // The window's paint is reported even when the script fails; the content's is not.
    bool report_on_error;
  };

  // The console's view never leaves the console: other addresses open in the
  // desktop's own handler and the page stays where it is.
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    // Responses and other decisions are left to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    auto* self = static_cast<GtkApp*>(data);
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    // Off the console's pages the view can only be on a sign-on journey (nothing else loads there).
    const char* current = webkit_web_view_get_uri(view);
    // A view with no address yet or on about:blank is not in a sign-on, so the first load of a
    // window is judged by the console's own rules.
    bool in_sign_on = current && std::string_view(current) != "about:blank" && !self->is_trusted(current);
    switch (link_action(target, self->trusted_origin_, self->dev_origin_, in_sign_on)) {
      case LinkAction::stay:
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
          // One window: a console page asked for in a new one opens in this one.
          webkit_policy_decision_ignore(decision);
          // This load comes back through on_decide_policy as an ordinary navigation, which the
          // same choice then lets through.
          webkit_web_view_load_uri(view, target.c_str());
          return TRUE;
        }
        // FALSE leaves the decision to WebKit, which goes ahead with the navigation.
        return FALSE;
      case LinkAction::hand_off: {
        webkit_policy_decision_ignore(decision);
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(target.c_str(), nullptr, &error)) {
          // Logs the origin and not the full address, which keeps paths and query values out of
          // the output. The refusal below prints even less, the part before the first colon.
          std::cerr << "[links] no handler opened an address of " << link_origin(target) << ": "
                    << (error ? error->message : "?") << "\n";
          if (error) g_error_free(error);
        }
        return TRUE;
      }
      case LinkAction::refuse:
        webkit_policy_decision_ignore(decision);
        std::cerr << "[links] refused a navigation to " << target.substr(0, target.find(':')) << ":\n";
        return TRUE;
    }
    return FALSE;
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Static, so the probes start once per process, at the first finished load of any window;
    // later loads and reloads do not print the lines again.
    static bool probing = false;
    static const PaintProbe window_probe{kFramesDrawn, "[runtime] first paint", true};
    static const PaintProbe content_probe{kContentDrawn, "[runtime] content painted", false};
    if (event != WEBKIT_LOAD_FINISHED || probing) return;
    probing = true;
    probe_then_print(view, &window_probe);
    // Both scripts run side by side in the page, and the content one may wait much longer than the
    // first.
    probe_then_print(view, &content_probe);
  }

  // Runs the probe's script as an async function body, so the callback comes after its promise
  // settles. The named script world keeps it apart from the page's own globals. -1 means the
  // script ends at its null byte.
  static void probe_then_print(WebKitWebView* view, const PaintProbe* probe) {
    webkit_web_view_call_async_javascript_function(
        view, probe->script, -1, nullptr, "first-paint-probe", nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          const auto* p = static_cast<const PaintProbe*>(data);
          GError* error = nullptr;
          if (auto* value =
                  webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error))
            g_object_unref(value);
          // The script can fail, for instance when the page goes away while it waits. The window
          // probe still goes on to print its line, and the content probe ends here in silence.
          if (error) {
            g_error_free(error);
            if (!p->report_on_error) return;
          }
          after_next_paint(GTK_WIDGET(source), p->line);
        },
        const_cast<PaintProbe*>(probe));
  }

  struct PaintWait {
    // The handler id is known just after connecting, so it is stored here for the callback to
    // disconnect itself with.
    const char* line;
    gulong handler;
  };

  // Prints line after the next frame is painted, once. Call it on the GTK thread; it returns at
  // once.
  static void after_next_paint(GtkWidget* view, const char* line) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(view);
    // A widget has no frame clock until it is realized, so the wait starts again from the
    // "realize" signal.
    if (!clock) {
      g_signal_connect(view, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer data) {
                         // Matches on the data pointer, which is the probe's own line text, so two
                         // probes waiting on the same view do not remove each other's handler.
                         g_signal_handlers_disconnect_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
                         after_next_paint(w, static_cast<const char*>(data));
                       }),
                       const_cast<char*>(line));
      return;
    }
    auto* wait = new PaintWait{line, 0};
    wait->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer data) {
                                       auto* w = static_cast<PaintWait*>(data);
                                       // The clock raises this signal for each frame;
                                       // disconnecting before the delete keeps the freed wait from
                                       // being used again.
                                       g_signal_handler_disconnect(c, w->handler);
                                       // std::endl flushes, so a program reading the output
                                       // through a pipe gets the line at the time of the paint.
                                       std::cout << w->line << std::endl;
                                       delete w;
                                     }),
                                     wait);
    // Asks for a new frame, since an idle page might not paint again by itself.
    gtk_widget_queue_draw(view);
  }

  // Drops the window from the map, so that events, lookups and built-ins no longer reach it, and
  // ends the main loop after the last one. start then returns.
  static void on_window_destroy(GtkWidget* widget, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    for (auto it = self->windows_.begin(); it != self->windows_.end(); ++it) {
      if (GTK_WIDGET(it->second->gtk_window()) == widget) {
        self->windows_.erase(it);
        break;
      }
    }
    if (self->windows_.empty()) gtk_main_quit();
  }

  // Hands an existing view to the automation session and creates none. "main" is preferred, then
  // the first label in sorted order; null means there is no window left.
  static WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    auto it = self->windows_.find("main");
    if (it == self->windows_.end()) {
      if (self->windows_.empty()) return nullptr;
      it = self->windows_.begin();
    }
    return it->second->web_view();
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->context_.config.product_name.c_str());
    webkit_application_info_set_version(info, 0, 1, 1);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session asks for its view through this signal, and new_web_view has already marked the
    // views as controlled by automation.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automation_view), self);
  }

  Context context_;
  std::shared_ptr<StateRegistry> state_;
  CommandHandler handler_;
  RunOptions options_;
  // One key for the whole run, made before any view exists and shared by the windows.
  std::string key_;
  std::string trusted_origin_;
  std::string dev_origin_;
  // Shared with each AppHandle and with pending flush timers, so it can outlive the app; the
  // destructor detaches it.
  std::shared_ptr<GtkSink> sink_;
  WebKitWebContext* web_context_ = nullptr;
  // Keyed by label and used on the GTK thread without a lock.
  std::map<std::string, std::shared_ptr<GtkAppWindow>> windows_;
  std::int64_t next_listener_id_ = 1;
  builtins::ListenerTable app_listeners_;
  builtins::ResourceTable resources_;
  builtins::ImageDecoder decoder_ = pixbuf_decoder();
  // Full paths of downloads completed in this run. It is kept in memory only, so files saved by an
  // earlier run cannot be opened through download.show_in_folder.
  std::set<std::string> saved_downloads_;
};

// Queues one event and makes sure a flush follows. The script is built before the lock is taken,
// so a large payload does not hold up other emitters.
void GtkSink::deliver(const std::string& event, const Json& payload) {
  std::string script = bridge::event_script(event, payload);
  bool first;
  {
    std::lock_guard lock(queue_mu_);
    // An empty queue means that no batch is waiting, so this event has to schedule the flush. Of
    // three quick events from a worker, the first starts the timer and the other two just append.
    first = queued_.empty();
    queued_ += script;
  }
  // On the loop itself: at once, behind whatever is queued (a command's own
  // events still go out before its reply).
  if (std::this_thread::get_id() == loop_thread_) return flush();
  if (!first) return;  // a flush is already due
  // From another thread: what follows within a moment joins the same script.
  // The app may be gone by the time it runs.
  GSource* source = g_timeout_source_new(kGatherMs);
  g_source_set_callback(
      source,
      [](gpointer d) -> gboolean {
        (*static_cast<std::shared_ptr<GtkSink>*>(d))->flush();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<GtkSink>(shared_from_this()),
      [](gpointer d) { delete static_cast<std::shared_ptr<GtkSink>*>(d); });
  g_source_attach(source, nullptr);
  // The main context keeps its own reference until the source is removed.
  g_source_unref(source);
}

// Runs on the loop thread, from deliver or from the timer. The queue is emptied under its own lock
// and sent after that lock is released, so emitters can go on queueing.
void GtkSink::flush() {
  std::string batch;
  {
    std::lock_guard lock(queue_mu_);
    batch.swap(queued_);
  }
  std::lock_guard lock(mu_);
  // The batch may be empty: an event sent on the loop also takes along what was queued, and the
  // timer that was due for it then finds nothing.
  if (app_ && !batch.empty()) app_->deliver_scripts(batch);
}

}  // namespace

// The state registry is made here, so it exists before run and is shared with the app and its
// handles.
Builder::Builder() : state_(std::make_shared<StateRegistry>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::options(RunOptions options) {
  options_ = options;
  return *this;
}

// Blocks on the calling thread, which becomes the GTK thread, until the last window closes or
// start fails.
std::expected<void, std::string> Builder::run(Context context) {
  // The context is moved in, while the state and handler are copied. The app lives on this stack
  // frame, so its destructor detaches the sink before run returns.
  GtkApp app(std::move(context), state_, handler_, options_);
  return app.start(setup_);
}

}  // namespace runtime
