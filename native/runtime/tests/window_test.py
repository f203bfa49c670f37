"""The runtime in a real window under Xvfb, driven through WebKitWebDriver:
the bridge, the built-ins and their permission table, events, and the asset
scheme's fallback."""

import http.server
import sys
import threading
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "e2e" / "desktop"))
from lib.webdriver import desktop_env, driver_session, rmtree, temp_home, wait_for, xvfb  # noqa: E402

APP = sys.argv.pop(1) if len(sys.argv) > 1 else None


class RuntimeWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stack = []
        cls.home = temp_home()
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
        s.execute_async("const done = arguments[0]; Promise.all([subscribe('t:ok/1_x'), subscribe('bad name')]).then(() => done())")
        s.invoke("emit", {"event": "bad name", "payload": 1})
        s.invoke("emit", {"event": "t:ok/1_x", "payload": {"n": 2}})
        got = wait_for(lambda: s.execute("return window.received"), 5, what="event")
        time.sleep(0.2)
        self.assertEqual(s.execute("return window.received"), [["t:ok/1_x", {"n": 2}]])
        self.assertEqual(got[0][1], {"n": 2})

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

    def test_other_origins_get_no_bridge(self):
        class Page(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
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
            s.navigate(f"http://127.0.0.1:{server.server_address[1]}/")
            wait_for(lambda: s.execute("return document.readyState") == "complete", 10)
            self.assertIsNone(s.execute("return window.__PELKOR_BRIDGE__ || null"))
            reply = s.execute_async("""
                const done = arguments[0];
                const port = window.webkit && window.webkit.messageHandlers.pelkor;
                if (!port) { done('no port'); return; }
                port.postMessage(JSON.stringify({ key: 'x', cmd: 'echo', args: {} })).then(r => done(JSON.parse(r)), e => done(String(e)));
            """)
            if isinstance(reply, dict):
                self.assertEqual(reply, {"ok": False, "error": "bridge call refused: untrusted caller"})
            else:
                self.assertEqual(reply, "no port")
        finally:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
