"""The runtime in a real window under Xvfb, driven through WebKitWebDriver:
the bridge, the built-ins and their permission table, events, and the asset
scheme's fallback."""

import http.server
import struct
import sys
import threading
import unittest
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "e2e" / "desktop"))
from lib.webdriver import desktop_env, driver_session, rmtree, temp_home, wait_for, xvfb  # noqa: E402

APP = sys.argv.pop(1) if len(sys.argv) > 1 else None


def rgb_png(width, height, pixels):
    """A minimal 8-bit RGB PNG (no alpha, so the decoder has to add it)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class RuntimeWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stack = []
        cls.home = temp_home()
        # The desktop's default web handler in this home only records what it is given.
        cls.opened = cls.home / "opened-urls.txt"
        recorder = cls.home / "record-url"
        recorder.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{cls.opened}"\n')
        recorder.chmod(0o755)
        apps = cls.home / ".local" / "share" / "applications"
        apps.mkdir(parents=True)
        (apps / "recorder.desktop").write_text(
            f"[Desktop Entry]\nType=Application\nName=Recorder\nExec={recorder} %u\n"
            "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        (cls.home / ".config").mkdir(exist_ok=True)
        (cls.home / ".config" / "mimeapps.list").write_text(
            "[Default Applications]\nx-scheme-handler/http=recorder.desktop\nx-scheme-handler/https=recorder.desktop\n")
        cls.display_cm = xvfb()
        display = cls.display_cm.__enter__()
        cls.session_cm = driver_session(APP, ["--automation"], desktop_env(display, cls.home))
        cls.s = cls.session_cm.__enter__()
        wait_for(lambda: cls.s.execute("return document.readyState") == "complete", 20, what="page load")

    @classmethod
    def tearDownClass(cls):
        cls.session_cm.__exit__(None, None, None)
        cls.display_cm.__exit__(None, None, None)
        rmtree(cls.home)

    def setUp(self):
        if not self.s.url().startswith("quorin://localhost/index.html"):
            self.s.navigate("quorin://localhost/index.html")

    def test_commands_reply_and_fail_with_bare_text(self):
        s = self.s
        self.assertEqual(s.invoke("echo", {"a": [1, "二"]}), {"ok": {"a": [1, "二"]}})
        self.assertEqual(s.invoke("fail"), {"error": "session lock busy"})
        self.assertEqual(s.invoke("no_such_command"), {"error": "Command no_such_command not found"})

    def test_builtins_follow_the_permission_table(self):
        s = self.s
        size = s.invoke("window.inner_size")["ok"]
        self.assertGreater(size["width"], 0)
        self.assertGreater(size["height"], 0)
        self.assertEqual(s.invoke("app.version"), {"ok": "9.8.7"})
        for denied in ["window.set_size", "window.set_position", "window.set_title", "window.close"]:
            self.assertEqual(s.invoke(denied, {"width": 1, "height": 1}),
                             {"error": f"Command {denied} not allowed by ACL"})
        monitor = s.invoke("window.current_monitor")["ok"]
        self.assertIn("workArea", monitor)

    def test_events_reach_listeners_and_bad_names_deliver_nothing(self):
        s = self.s
        good = ["t:ok/1_x", "x²", "Ⅻ", "हिंदी"]
        s.execute("window.received = []")
        s.execute_async("const [names, done] = arguments; Promise.all(names.map(n => subscribe(n))).then(() => done())",
                        good + ["bad name"])
        # Events arrive in the order they were emitted, so once the last one is
        # in, a delivered "bad name" would be there too.
        s.invoke("emit", {"event": "bad name", "payload": 1})
        for i, name in enumerate(good):
            s.invoke("emit", {"event": name, "payload": {"n": i}})
        got = wait_for(lambda: (lambda r: r if len(r) >= len(good) else None)(s.execute("return window.received")), 5,
                       what="events")
        self.assertEqual(got, [[name, {"n": i}] for i, name in enumerate(good)])

    def test_a_burst_from_several_threads_arrives_whole_and_in_order(self):
        s = self.s
        s.execute("window.received = []")
        s.execute_async("const [done] = arguments; subscribe('burst').then(() => done())")
        s.invoke("emit_burst", {"event": "burst", "threads": 4, "count": 2000})
        got = wait_for(lambda: (lambda r: r if len(r) >= 8000 else None)(s.execute("return window.received")), 10,
                       what="the burst")
        self.assertEqual(len(got), 8000)
        for n in range(4):
            self.assertEqual([p["i"] for name, p in got if p["n"] == n], list(range(2000)))

    def test_every_granted_builtin_answers_or_says_why_not(self):
        s = self.s
        names = s.invoke("granted_builtins")["ok"]
        self.assertEqual(len(names), 89)
        # Toggles change the window; they have tests of their own.
        names = [n for n in names if "toggle" not in n]
        replies = s.execute_async("""
            const [names, done] = arguments;
            Promise.all(names.map(n => window.__PELKOR_BRIDGE__.invoke(n, {}).then(v => [n, true, v], e => [n, false, e])))
              .then(done);
        """, names)
        for name, ok, value in replies:
            if name.startswith(("menu.", "tray.")):
                self.assertFalse(ok, name)
                self.assertRegex(value, f"^Command {name} is not available in this runtime: .+", name)
            elif not ok:
                # Refused for its (missing) arguments, never for being absent.
                self.assertNotIn("not available", value, name)
                self.assertNotIn("not allowed", value, name)

    def test_window_queries(self):
        s = self.s
        for query, want in [("is_minimized", False), ("is_always_on_top", False), ("is_closable", True),
                            ("is_enabled", True), ("is_maximizable", True), ("is_minimizable", True)]:
            self.assertEqual(s.invoke(f"window.{query}"), {"ok": want}, query)
        cursor = s.invoke("window.cursor_position")["ok"]
        self.assertTrue(0 <= cursor["x"] < 1920 and 0 <= cursor["y"] < 1080, cursor)
        monitor = s.invoke("window.current_monitor")["ok"]
        at = monitor["position"]
        self.assertEqual(s.invoke("window.monitor_from_point", {"x": at["x"] + 10, "y": at["y"] + 10.5}),
                         {"ok": monitor})
        self.assertEqual(s.invoke("window.monitor_from_point", {"x": -5000, "y": 0}), {"ok": None})
        self.assertIn("`x` for command `window.monitor_from_point`",
                      s.invoke("window.monitor_from_point", {"y": 0})["error"])
        # Xvfb runs no window manager, so a maximise request is only sent, never granted.
        self.assertEqual(s.invoke("window.internal_toggle_maximize"), {"ok": None})
        self.assertEqual(s.invoke("webview.internal_toggle_devtools"),
                         {"error": "developer tools are off in this build"})

    def test_paths_and_directories(self):
        s = self.s
        self.assertEqual(s.invoke("path.join", {"paths": ["/a", "b", "../c.txt"]}), {"ok": "/a/c.txt"})
        self.assertEqual(s.invoke("path.extname", {"path": "/a/c.tar.gz"}), {"ok": ".gz"})
        self.assertEqual(s.invoke("path.resolve_directory", {"directory": "appData", "path": "x.json"}),
                         {"ok": f"{self.home}/.local/share/test.runtime/x.json"})
        self.assertEqual(s.invoke("path.resolve_directory", {"directory": "runtime"}), {"ok": f"{self.home}/.xdg"})
        self.assertEqual(s.invoke("path.resolve_directory", {"directory": "nowhere"}),
                         {"error": "unknown directory `nowhere`"})

    def test_images_are_resources_until_closed(self):
        s = self.s
        png = rgb_png(2, 1, [(255, 0, 0), (0, 0, 255)])
        file = self.home / "two.png"
        file.write_bytes(png)
        for made in [s.invoke("image.from_bytes", {"bytes": list(png)}), s.invoke("image.from_path", {"path": str(file)})]:
            rid = made["ok"]
            self.assertEqual(s.invoke("image.size", {"rid": rid}), {"ok": {"width": 2, "height": 1}})
            self.assertEqual(s.invoke("image.rgba", {"rid": rid}), {"ok": [255, 0, 0, 255, 0, 0, 255, 255]})
            self.assertEqual(s.invoke("resources.close", {"rid": rid}), {"ok": None})
            self.assertEqual(s.invoke("image.size", {"rid": rid}), {"error": f"no resource with id {rid}"})
        self.assertTrue(s.invoke("image.from_bytes", {"bytes": [1, 2, 3]})["error"].startswith("cannot decode the image"))
        self.assertTrue(s.invoke("image.from_path", {"path": str(self.home / "none.png")})["error"]
                        .startswith("cannot read the image"))

    def test_app_listeners_register_and_remove(self):
        s = self.s
        rid = s.invoke("app.register_listener", {"event": "back-button"})["ok"]
        self.assertEqual(s.invoke("app.remove_listener", {"event": "back-button", "id": rid}), {"ok": None})
        self.assertEqual(s.invoke("app.remove_listener", {"event": "back-button", "id": rid}),
                         {"error": f"no listener {rid} for app event `back-button`"})

    def test_a_waiting_command_does_not_freeze_the_page(self):
        ticks = self.s.execute_async("""
            const done = arguments[0];
            let ticks = 0;
            const timer = setInterval(() => ticks++, 50);
            window.__PELKOR_BRIDGE__.invoke('sleep', { ms: 1500 }).then(() => { clearInterval(timer); done(ticks); });
        """)
        self.assertGreater(ticks, 10)

    def test_malformed_messages_get_an_error_reply(self):
        replies = self.s.execute_async("""
            const done = arguments[0];
            const port = window.webkit.messageHandlers.pelkor;
            Promise.all([port.postMessage('garbage'), port.postMessage(42),
                         port.postMessage(JSON.stringify({ key: 'forged', cmd: 'echo', args: {} }))])
              .then(r => done(r.map(x => JSON.parse(x))), e => done(String(e)));
        """)
        self.assertEqual(len(replies), 3)
        for r in replies:
            self.assertFalse(r["ok"])
        self.assertEqual(self.s.invoke("echo", {"still": "alive"}), {"ok": {"still": "alive"}})

    def test_asset_scheme_falls_back_to_the_index(self):
        s = self.s
        for path, page in [("codes/ABC", "index"), ("docs", "docs"), ("", "index")]:
            s.navigate(f"quorin://localhost/{path}")
            wait_for(lambda: s.execute("return document.readyState") == "complete", 10)
            self.assertEqual(s.execute("return document.getElementById('page').textContent"), page, path)

    def test_other_origins_never_load_in_the_window(self):
        served = []

        class Page(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                served.append(self.path)
                body = b"<!doctype html><p id=page>remote</p>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *a):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            s = self.s
            start = s.url()
            remote = f"http://127.0.0.1:{server.server_address[1]}/"
            s.execute("location.href = arguments[0];", remote)
            # The address goes to the desktop's handler; the window keeps its page and its bridge.
            wait_for(lambda: self.opened.exists() and remote in self.opened.read_text().split(), 15,
                     what="address handed to the desktop")
            self.assertEqual(served, [])
            self.assertEqual(s.url(), start)
            self.assertEqual(s.invoke("echo", {"still": "here"}), {"ok": {"still": "here"}})
        finally:
            server.shutdown()
            server.server_close()

if __name__ == "__main__":
    unittest.main(verbosity=2)
