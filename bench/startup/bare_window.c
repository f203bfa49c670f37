/* The reference for the start-up benchmark: the least a GTK 3 + WebKitGTK 4.1
 * program can do to show a page. One 1280x800 window, one web view, one URI
 * from the command line, and the same first-paint line the console prints.
 *
 *   bare_window URI
 *
 * First paint, as the console detects it too:
 *   1. "load-changed" reports WEBKIT_LOAD_FINISHED (main resource and its
 *      subresources are in);
 *   2. a double requestAnimationFrame in an isolated script world resolves:
 *      the second callback only runs once the web process has produced the
 *      frame that contains the loaded page;
 *   3. the web view is queued for drawing and the next "after-paint" of its
 *      GdkFrameClock fires: that frame has been drawn in the window.
 * Then "[runtime] first paint" goes to stdout, flushed at once.
 *
 * "[runtime] content painted" is found the same way, with the console's
 * script that first waits for the attribute "data-content-mounted" on the
 * root element (the reference page carries it from the start). */

#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

typedef struct {
  const char* script;
  const char* line;
  gulong after_paint_id;
  gulong realize_id;
  GdkFrameClock* clock;
} FirstPaintProbe;

static void on_after_paint(GdkFrameClock* clock, gpointer data) {
  FirstPaintProbe* probe = data;
  g_signal_handler_disconnect(clock, probe->after_paint_id);
  probe->after_paint_id = 0;
  fputs(probe->line, stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

static void wait_for_drawn_frame(GtkWidget* view, FirstPaintProbe* probe);

static void on_realized(GtkWidget* view, gpointer data) {
  FirstPaintProbe* probe = data;
  g_signal_handler_disconnect(view, probe->realize_id);
  probe->realize_id = 0;
  wait_for_drawn_frame(view, probe);
}

/* A view that is not realized yet has no frame clock: wait for it. */
static void wait_for_drawn_frame(GtkWidget* view, FirstPaintProbe* probe) {
  probe->clock = gtk_widget_get_frame_clock(view);
  if (!probe->clock) {
    probe->realize_id = g_signal_connect(view, "realize", G_CALLBACK(on_realized), probe);
    return;
  }
  probe->after_paint_id = g_signal_connect(probe->clock, "after-paint", G_CALLBACK(on_after_paint), probe);
  gtk_widget_queue_draw(view);
}

static void on_frames_rendered(GObject* source, GAsyncResult* result, gpointer data) {
  FirstPaintProbe* probe = data;
  WebKitWebView* view = WEBKIT_WEB_VIEW(source);
  GError* error = NULL;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
  if (value) g_object_unref(value);
  if (error) {
    /* Still wait for a drawn frame, so a page that refuses scripts is timed
     * rather than hanging the benchmark. */
    fprintf(stderr, "[bench] frame probe failed: %s\n", error->message);
    g_error_free(error);
  }
  wait_for_drawn_frame(GTK_WIDGET(view), probe);
}

#define FRAMES_DRAWN "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"

static FirstPaintProbe probes[] = {
    {FRAMES_DRAWN, "[runtime] first paint", 0, 0, NULL},
    {"const d = document.documentElement;"
     "if (!d.hasAttribute('data-content-mounted')) await new Promise(r => {"
     "  const m = new MutationObserver(() => { if (d.hasAttribute('data-content-mounted')) { m.disconnect(); r(); } });"
     "  m.observe(d, { attributes: true, attributeFilter: ['data-content-mounted'] });"
     "});" FRAMES_DRAWN,
     "[runtime] content painted", 0, 0, NULL},
};

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  static gboolean started = FALSE;
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED || started) return;
  started = TRUE;
  for (size_t i = 0; i < sizeof probes / sizeof probes[0]; i++)
    webkit_web_view_call_async_javascript_function(view, probes[i].script, -1, NULL, "first-paint-probe", NULL, NULL,
                                                   on_frames_rendered, &probes[i]);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    fprintf(stderr, "usage: %s URI\n", argv[0]);
    return 2;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);

  gtk_main();
  return 0;
}
