#pragma once
// GTK implementation of runtime::Window around one toplevel hosting a web view.
// GTK 3 works in logical (application) pixels; the interface speaks physical
// pixels, so every value crosses the integer scale factor here.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "runtime/window.hpp"

namespace runtime::gtk {

class GtkAppWindow : public Window {
 public:
  GtkAppWindow(std::string label, GtkWindow* window, WebKitWebView* view);
  ~GtkAppWindow() override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }

  std::string label() const override { return label_; }
  Result<std::string> title() override;
  Result<bool> is_maximized() override;
  Result<bool> is_fullscreen() override;
  Result<bool> is_visible() override;
  Result<double> scale_factor() override;
  Result<std::optional<Monitor>> current_monitor() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<PhysicalSize> inner_size() override;
  Result<PhysicalSize> outer_size() override;
  Result<PhysicalPosition> inner_position() override;
  Result<PhysicalPosition> outer_position() override;
  Status set_min_size(PhysicalSize size) override;
  Status set_size(PhysicalSize size) override;
  Status set_position(PhysicalPosition position) override;
  Status show() override;
  void on_window_event(std::function<void(const WindowEvent&)> handler) override;

  std::vector<Monitor> available_monitors();
  bool is_focused() const;
  bool is_decorated() const;
  bool is_resizable() const;
  bool is_minimized() const;
  bool is_always_on_top() const;
  bool is_closable() const;
  bool is_enabled() const;
  // GTK offers maximising only to resizable windows; any toplevel can be
  // minimised.
  bool is_maximizable() const { return is_resizable(); }
  bool is_minimizable() const { return true; }
  void toggle_maximize();
  // Where the pointer is, in physical pixels of the desktop.
  Result<PhysicalPosition> cursor_position() const;

 private:
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static void on_scale(GObject*, GParamSpec*, gpointer self);
  void fire(const WindowEvent& event);
  int scale() const;

  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;
  std::vector<std::function<void(const WindowEvent&)>> handlers_;
  PhysicalPosition last_position_{};
  PhysicalSize last_size_{};
  bool maximized_ = false;
  bool fullscreen_ = false;
};

Monitor describe_monitor(GdkMonitor* monitor);

}  // namespace runtime::gtk
