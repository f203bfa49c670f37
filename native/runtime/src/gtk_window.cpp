/*
 * Wraps one GTK toplevel: queries read its state and multiply GTK's logical pixels by the window's
 * scale factor, while setters divide by it. GTK signals flow the other way. State events update
 * two cached flags, and configure and scale events become WindowEvents that fire() passes to the
 * registered handlers. Queries that need the underlying GdkWindow have a fallback for the time
 * before the widget is realized, when there is none.
 */
#include "gtk_window.hpp"

#include <algorithm>
#include <cmath>

namespace runtime::gtk {
namespace {

// Clamps before the cast, since converting a negative double to an unsigned type is undefined: -3
// becomes 0, 2.5 becomes 3.
std::uint32_t to_u32(double v) { return static_cast<std::uint32_t>(std::max(0.0, std::round(v))); }

// Copies the maximized and fullscreen bits of each state event into the two bools behind data.
// Returning FALSE lets other handlers of the event run.
gboolean on_state(GtkWidget*, GdkEventWindowState* e, gpointer data) {
  auto* flags = static_cast<std::pair<bool*, bool*>*>(data);
  *flags->first = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  *flags->second = (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

}  // namespace

// Scales by the monitor's own factor, not a window's: a monitor of 1920x1080 logical pixels at
// factor 2 is reported as 3840x2160. The name keeps its default when GDK knows no model.
Monitor describe_monitor(GdkMonitor* monitor) {
  Monitor m;
  int s = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geo, work;
  gdk_monitor_get_geometry(monitor, &geo);
  gdk_monitor_get_workarea(monitor, &work);
  if (const char* model = gdk_monitor_get_model(monitor)) m.name = model;
  m.position = {geo.x * s, geo.y * s};
  m.size = {to_u32(geo.width * s), to_u32(geo.height * s)};
  m.work_area = {{work.x * s, work.y * s}, {to_u32(work.width * s), to_u32(work.height * s)}};
  m.scale_factor = s;
  return m;
}

GtkAppWindow::GtkAppWindow(std::string label, GtkWindow* window, WebKitWebView* view)
    : label_(std::move(label)), window_(window), view_(view) {
  // Holds a reference so that window_ stays a valid object until the destructor gives it up.
  g_object_ref(window_);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale), this);
  // on_state needs only the two flags, so it gets a heap pair of pointers instead of this. The
  // destroy notify below frees the pair when the closure goes away.
  auto* flags = new std::pair<bool*, bool*>(&maximized_, &fullscreen_);
  g_signal_connect_data(
      window_, "window-state-event", G_CALLBACK(on_state), flags,
      [](gpointer d, GClosure*) { delete static_cast<std::pair<bool*, bool*>*>(d); }, GConnectFlags(0));
}

GtkAppWindow::~GtkAppWindow() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_object_unref(window_);
}

// Never below 1, because the setters divide by it.
int GtkAppWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

Result<std::string> GtkAppWindow::title() {
  const char* t = gtk_window_get_title(window_);
  return std::string(t ? t : "");
}
// Either source is enough: the flag from the last state event or GTK's own answer.
Result<bool> GtkAppWindow::is_maximized() { return maximized_ || gtk_window_is_maximized(window_); }
Result<bool> GtkAppWindow::is_fullscreen() { return fullscreen_; }
Result<bool> GtkAppWindow::is_visible() { return bool(gtk_widget_get_visible(GTK_WIDGET(window_))); }
Result<double> GtkAppWindow::scale_factor() { return double(scale()); }
bool GtkAppWindow::is_focused() const { return gtk_window_is_active(window_); }
bool GtkAppWindow::is_decorated() const { return gtk_window_get_decorated(window_); }
bool GtkAppWindow::is_resizable() const { return gtk_window_get_resizable(window_); }
bool GtkAppWindow::is_closable() const { return gtk_window_get_deletable(window_); }
bool GtkAppWindow::is_enabled() const { return gtk_widget_get_sensitive(GTK_WIDGET(window_)); }

namespace {
// An unrealized window has no GdkWindow and reports no state bits, so is_minimized and
// is_always_on_top are then false.
GdkWindowState state_of(GtkWindow* w) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
  return gw ? gdk_window_get_state(gw) : GdkWindowState(0);
}
}  // namespace

bool GtkAppWindow::is_minimized() const { return (state_of(window_) & GDK_WINDOW_STATE_ICONIFIED) != 0; }
bool GtkAppWindow::is_always_on_top() const { return (state_of(window_) & GDK_WINDOW_STATE_ABOVE) != 0; }

void GtkAppWindow::toggle_maximize() {
  if (!is_maximizable()) return;
  if (maximized_ || gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

// GDK gives the pointer in logical root coordinates; this window's scale turns them into physical
// ones. Each missing link from display to seat to pointer ends in the same error.
Result<PhysicalPosition> GtkAppWindow::cursor_position() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::unexpected(std::string("no pointer device"));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return PhysicalPosition{x * scale(), y * scale()};
}

Result<std::optional<Monitor>> GtkAppWindow::current_monitor() {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (!display) return std::optional<Monitor>{};
  GdkMonitor* mon = gw ? gdk_display_get_monitor_at_window(display, gw) : nullptr;
  if (!mon) return std::optional<Monitor>{};
  return std::optional<Monitor>{describe_monitor(mon)};
}

Result<std::optional<Monitor>> GtkAppWindow::primary_monitor() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (!display) return std::optional<Monitor>{};
  GdkMonitor* mon = gdk_display_get_primary_monitor(display);
  // Some displays name no primary monitor; the first one then stands in, and the result is empty
  // only when there is none at all.
  if (!mon && gdk_display_get_n_monitors(display) > 0) mon = gdk_display_get_monitor(display, 0);
  if (!mon) return std::optional<Monitor>{};
  return std::optional<Monitor>{describe_monitor(mon)};
}

std::vector<Monitor> GtkAppWindow::available_monitors() {
  std::vector<Monitor> out;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
    out.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
  }
  return out;
}

Result<PhysicalSize> GtkAppWindow::inner_size() {
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  return PhysicalSize{to_u32(w * scale()), to_u32(h * scale())};
}

Result<PhysicalSize> GtkAppWindow::outer_size() {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gw) return inner_size();
  GdkRectangle r;
  gdk_window_get_frame_extents(gw, &r);
  // inner_size() has no error path, so the result can be dereferenced below without a check.
  auto inner = inner_size();
  PhysicalSize outer{to_u32(r.width * scale()), to_u32(r.height * scale())};
  // Before the window manager has framed the window the extents can be
  // smaller than the content; never report an outer size below the inner one.
  outer.width = std::max(outer.width, inner->width);
  outer.height = std::max(outer.height, inner->height);
  return outer;
}

Result<PhysicalPosition> GtkAppWindow::inner_position() {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
  // Without a GdkWindow there is no origin to ask for, so the default position is returned, not an
  // error.
  if (!gw) return PhysicalPosition{};
  int x = 0, y = 0;
  gdk_window_get_origin(gw, &x, &y);
  return PhysicalPosition{x * scale(), y * scale()};
}

Result<PhysicalPosition> GtkAppWindow::outer_position() {
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  return PhysicalPosition{x * scale(), y * scale()};
}

// The division drops fractions: at scale 2 a minimum width of 801 becomes 400 logical, which is
// 800 physical pixels.
Status GtkAppWindow::set_min_size(PhysicalSize size) {
  GdkGeometry hints{};
  hints.min_width = int(size.width / scale());
  hints.min_height = int(size.height / scale());
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  return {};
}

Status GtkAppWindow::set_size(PhysicalSize size) {
  // GTK requires a width and height above zero, so a size that divides down to 0 is raised to 1.
  gtk_window_resize(window_, std::max(1, int(size.width / scale())), std::max(1, int(size.height / scale())));
  return {};
}

Status GtkAppWindow::set_position(PhysicalPosition p) {
  gtk_window_move(window_, p.x / scale(), p.y / scale());
  return {};
}

Status GtkAppWindow::show() {
  gtk_widget_show_all(GTK_WIDGET(window_));
  return {};
}

void GtkAppWindow::on_window_event(std::function<void(const WindowEvent&)> handler) {
  handlers_.push_back(std::move(handler));
}

void GtkAppWindow::fire(const WindowEvent& event) {
  // Handlers may register further handlers; iterate over a snapshot.
  auto snapshot = handlers_;
  // A handler added during this loop first hears the next event.
  for (auto& h : snapshot) h(event);
}

// GTK sends configure events for moves and resizes alike, so the last values are compared to tell
// which happened. One event can fire both, Moved first; one that changes neither fires nothing.
gboolean GtkAppWindow::on_configure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  int s = self->scale();
  PhysicalPosition pos{e->x * s, e->y * s};
  PhysicalSize size{to_u32(e->width * s), to_u32(e->height * s)};
  if (pos != self->last_position_) {
    // Stored before firing, so that a handler that causes another configure event is compared with
    // the new position.
    self->last_position_ = pos;
    self->fire({WindowEventKind::Moved, pos, {}, double(s)});
  }
  if (size != self->last_size_) {
    self->last_size_ = size;
    self->fire({WindowEventKind::Resized, {}, size, double(s)});
  }
  return FALSE;
}

// Carries only the new factor; position and size are left at their defaults.
void GtkAppWindow::on_scale(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  self->fire({WindowEventKind::ScaleFactorChanged, {}, {}, double(self->scale())});
}

}  // namespace runtime::gtk
