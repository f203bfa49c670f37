"""The console in its shipped form: the compiled-in pages inside the native
window, the session file shared with a separate process, the control server
reached from outside."""

from __future__ import annotations

import json
import os
import stat
import subprocess
import time
import unittest
import urllib.request
from pathlib import Path

from lib.peer import Peer, jwt_claims, post_json
from lib.webdriver import desktop_env, driver_session, rmtree, temp_home, wait_for, xvfb

ROOT = Path(__file__).resolve().parents[2]
EXE = os.environ.get("QUORIN_DESKTOP_EXE", str(ROOT / "build" / "pelkor-quorin-console"))
SIM_PORT = 4200
API = f"http://127.0.0.1:{SIM_PORT}/api/v1"
ARTIFACTS = Path(__file__).resolve().parent / "artifacts"
DEMO = {"company": "demo", "user": "admin", "password": "demo1234"}
# Where the build leaves the command-line tool for the console's installer.
CLI_CANDIDATE = ROOT / "binaries" / f"pelkor-{os.uname().machine}-unknown-linux-gnu"


def sim_up() -> bool:
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{SIM_PORT}/", timeout=1)
        return True
    except urllib.error.HTTPError:
        return True
    except OSError:
        return False


class Simulator:
    """The platform simulator on the shipped build's API base."""

    def __init__(self, env: dict[str, str] | None = None):
        if sim_up():
            raise RuntimeError(f"something already listens on 127.0.0.1:{SIM_PORT}; stop it first")
        self.proc = subprocess.Popen(
            ["npm", "--prefix", str(ROOT / "platform-sim"), "start", "--silent"],
            env={**os.environ, "SIM_PORT": str(SIM_PORT), **(env or {})},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
        )
        wait_for(sim_up, 30, what="platform simulator")

    def stop(self):
        os.killpg(self.proc.pid, 15)
        self.proc.wait(10)


class Console:
    """One run of the executable with its own home and session directory."""

    def __init__(self, display: str, home: Path | None = None):
        self.home = home or temp_home()
        self.runtime_dir = self.home / "session-rt"
        self.env = desktop_env(display, self.home, {"PELKOR_SESSION_RUNTIME_DIR": str(self.runtime_dir)})
        self.peer = Peer(self.runtime_dir, self.home, API)
        self._cm = None
        self.s = None

    def __enter__(self):
        self._cm = driver_session(EXE, ["--automation"], self.env)
        self.s = self._cm.__enter__()
        wait_for(lambda: self.s.execute("return document.readyState") == "complete", 30, what="console load")
        return self

    def __exit__(self, *exc):
        self._cm.__exit__(*exc)

    def path(self) -> str:
        return self.s.execute("return location.pathname")

    def pelkor(self, *args: str, input: str | None = None) -> subprocess.CompletedProcess:
        """The command-line tool the console installed into this home at start."""
        tool = self.home / ".local" / "bin" / "pelkor"
        wait_for(tool.exists, 10, what="installed pelkor")
        return subprocess.run([str(tool), *args], env={**self.env, "PELKOR_API_BASE": API}, input=input,
                              capture_output=True, text=True, timeout=60)

    def page_tokens(self) -> dict:
        raw = self.s.execute("return sessionStorage.getItem('pelkor_tokens')")
        return json.loads(raw) if raw else {}

    def page_refresh_requests(self) -> list:
        return self.s.execute(
            "return performance.getEntriesByType('resource').map(e => e.name).filter(n => n.includes('/auth/refresh'))")

    def wait_path(self, want, timeout=10):
        return wait_for(lambda: self.path() == want, timeout, what=f"path {want} (at {self.path()})")

    def shot(self, name: str):
        try:
            self.s.screenshot(ARTIFACTS / f"{name}.png")
        except Exception:
            pass

    def sign_in_through_window(self, company=DEMO["company"], user=DEMO["user"], password=DEMO["password"]):
        s = self.s
        self.wait_path("/login", 20)
        wait_for(lambda: s.execute("return !!document.querySelector('input[placeholder=\"请输入公司名称\"]')"), 20,
                 what="sign-in form")
        for placeholder, text in [("请输入公司名称", company), ("请输入用户名", user), ("请输入密码", password)]:
            s.fill(f'input[placeholder="{placeholder}"]', text)
        s.click(s.find_xpath("//button[normalize-space(.)='登录']"))
        # The save-password prompt may ask first; answer it.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.path() != "/login":
                # The sign-in loads the console anew: wait until it is up (its
                # session listeners are installed with it), not only the address.
                wait_for(lambda: s.execute("return !!document.querySelector('button[aria-label=\"用户菜单\"]')"), 20,
                         what="the signed-in console")
                return
            s.execute("""
                const no = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === '不保存');
                if (no) no.click();
            """)
            time.sleep(0.2)
        self.shot("sign-in-stuck")
        text = s.execute("return document.body.innerText.slice(0, 500)")
        raise TimeoutError(f"sign-in did not leave /login; page says: {text}")


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ARTIFACTS.mkdir(exist_ok=True)
        cls.sim = Simulator()
        cls.display_cm = xvfb(1920, 1080)
        cls.display = cls.display_cm.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display_cm.__exit__(None, None, None)
        cls.sim.stop()

    def console(self, **kw) -> Console:
        c = Console(self.display, **kw)
        self.addCleanup(rmtree, c.home)
        return c

    # --- control endpoint ---------------------------------------------------

    def test_control_requests_reach_the_page(self):
        with self.console() as c:
            s = c.s
            wait_for(lambda: (c.home / ".pelkor/runtime/quorin-app.token").exists(), 10, what="endpoint files")
            d = c.home / ".pelkor" / "runtime"
            self.assertEqual(stat.S_IMODE(d.stat().st_mode), 0o700)
            for name in ["quorin-app.port", "quorin-app.token"]:
                self.assertEqual(stat.S_IMODE((d / name).stat().st_mode), 0o600)
            s.execute_async("""
                const done = arguments[0];
                window.__got = [];
                const b = window.__PELKOR_BRIDGE__;
                Promise.all(['app:switch-panel', 'app:custom', 'peer:ping'].map(
                  n => b.listen(n, p => window.__got.push([n, p])))).then(() => done());
            """)
            self.assertEqual(c.peer.control("emit", "peer:ping", {"n": 1}), (200, {"ok": True}))
            self.assertEqual(c.peer.control("invoke", "switch_panel", {"panel": "codes"}), (200, {"ok": True}))
            self.assertEqual(c.peer.control("invoke", "emit", {"payload": 7}), (200, {"ok": True}))
            got = wait_for(lambda: (lambda g: g if len(g) >= 3 else None)(s.execute("return window.__got")), 5)
            self.assertCountEqual(got, [["peer:ping", {"n": 1}], ["app:switch-panel", {"panel": "codes"}],
                                        ["app:custom", 7]])
            self.assertEqual(c.peer.control("emit", "x", token="0" * 64), (401, {"error": "bad token"}))
            status, body = c.peer.control("api", "", None)
            self.assertEqual(status, 400)
            self.assertEqual(body["error"], "桌面端未登录(无当前用户凭证)")

    def test_endpoint_files_are_rewritten_on_each_start(self):
        home = temp_home()
        self.addCleanup(rmtree, home)
        with self.console(home=home) as c:
            wait_for(lambda: (home / ".pelkor/runtime/quorin-app.token").exists(), 10)
            first = c.peer.endpoint()
        with self.console(home=home) as c:
            wait_for(lambda: c.peer.endpoint() != first, 10, what="new endpoint")
            second = c.peer.endpoint()
            self.assertNotEqual(first[1], second[1])
            # The old token is refused by the new server.
            self.assertEqual(c.peer.control("emit", "x", token=first[1])[0], 401)
            self.assertEqual(c.peer.control("emit", "x")[0], 200)

    # --- the shared session -----------------------------------------------------

    def test_sign_in_writes_the_shared_session(self):
        with self.console() as c:
            c.runtime_dir.mkdir(parents=True)
            (c.runtime_dir / "pelkor-session.logout").write_text("1")
            c.shot("sign-in")
            c.sign_in_through_window()
            record = wait_for(c.peer.read, 10, what="session file")
            claims = jwt_claims(record["accessToken"])
            self.assertEqual(record["userKey"], f"{claims['sub']}:{record['orgId']}")
            self.assertEqual(record["updatedBy"], "localhost")
            self.assertEqual(stat.S_IMODE((c.runtime_dir / "pelkor-session.json").stat().st_mode), 0o600)
            self.assertEqual(stat.S_IMODE(c.runtime_dir.stat().st_mode), 0o700)
            self.assertFalse((c.runtime_dir / "pelkor-session.logout").exists())
            # The page sees the view's keys in their documented order.
            keys = c.s.execute_async("""
                const done = arguments[0];
                window.__PELKOR_BRIDGE__.invoke("read_session_credential", {}).then(v => done(Object.keys(v)));
            """)
            self.assertEqual(keys, ["loggedOut", "accessToken", "refreshToken", "idToken", "expiresAt", "orgId",
                                    "userKey", "scopes", "updatedBy", "updatedAt"])
            wait_for(lambda: c.path() not in ("/login", ""), 10)
            c.shot("dashboard")

    def test_api_requests_use_the_token_the_page_hands_over(self):
        with self.console() as c:
            c.sign_in_through_window()
            record = wait_for(c.peer.read, 10)
            self.assertEqual(c.s.invoke("set_daemon_user_token", {
                "token": record["accessToken"], "apiBase": API + "/", "orgId": record["orgId"]}), {"ok": None})
            status, me = c.peer.control("api", "", method="GET", path="/users/me")
            self.assertEqual(status, 200, me)
            self.assertEqual(me.get("username"), DEMO["user"])
            # An empty token clears the stored user again.
            self.assertEqual(c.s.invoke("set_daemon_user_token", {"token": "", "apiBase": API}), {"ok": None})
            status, body = c.peer.control("api", "", method="GET", path="/users/me")
            self.assertEqual((status, body["error"]), (400, "桌面端未登录(无当前用户凭证)"))

    def test_peer_sign_out_returns_the_page_to_sign_in(self):
        with self.console() as c:
            c.sign_in_through_window()
            wait_for(c.peer.read, 10)
            c.peer.sign_out()
            # The watcher reports within its 2 s poll at worst; give the page room.
            c.wait_path("/login", 5)
            audit = (c.runtime_dir / "pelkor-session.audit.jsonl").read_text().splitlines()
            self.assertEqual(json.loads(audit[-1])["event"], "explicit_logout")

    def test_peer_renewal_is_adopted_without_a_request(self):
        with self.console() as c:
            c.sign_in_through_window()
            wait_for(c.peer.read, 10)
            renewed = c.peer.renew()
            stored = lambda: c.s.execute("return sessionStorage.getItem('pelkor_tokens')")
            wait_for(lambda: renewed["accessToken"] in (stored() or ""), 5, what="page adopts renewal")
            requests = c.s.execute(
                "return performance.getEntriesByType('resource').map(e => e.name).filter(n => n.includes('/auth/refresh'))")
            self.assertEqual(requests, [])

    def test_peer_signing_in_as_another_user_remounts_the_console(self):
        with self.console() as c:
            c.sign_in_through_window()
            wait_for(c.peer.read, 10)
            wait_for(lambda: c.s.execute("return !!document.querySelector('header')"), 10, what="layout")
            c.s.execute("window.__marker = 1; document.querySelector('header').dataset.before = 'yes'")
            record = c.peer.sign_in(DEMO["company"], "operator", DEMO["password"])
            stored = lambda: c.s.execute("return sessionStorage.getItem('pelkor_tokens')") or ""
            wait_for(lambda: record["accessToken"] in stored(), 5, what="other user's tokens")
            # Same document (no reload), but the console tree was mounted anew.
            wait_for(lambda: c.s.execute("return !!document.querySelector('header') && "
                                         "document.querySelector('header').dataset.before !== 'yes'"), 5,
                     what="remounted layout")
            self.assertEqual(c.s.execute("return window.__marker"), 1)

    # --- the pelkor command-line tool -------------------------------------------

    def test_installed_cli_drives_the_console(self):
        with self.console() as c:
            tool = c.home / ".local" / "bin" / "pelkor"
            wait_for(tool.exists, 10, what="installed pelkor")
            self.assertEqual(stat.S_IMODE(tool.stat().st_mode), 0o755)
            self.assertEqual(tool.read_bytes(), CLI_CANDIDATE.read_bytes())
            wait_for(lambda: (c.home / ".pelkor/runtime/quorin-app.token").exists(), 10, what="endpoint files")
            c.s.execute_async("""
                const done = arguments[0];
                window.__got = [];
                const b = window.__PELKOR_BRIDGE__;
                Promise.all(['app:switch-panel', 'peer:ping'].map(
                  n => b.listen(n, p => window.__got.push([n, p])))).then(() => done());
            """)
            emit = c.pelkor("console", "emit", "peer:ping", '{"n":1}')
            self.assertEqual(emit.returncode, 0, emit.stderr)
            panel = c.pelkor("--json", "console", "panel", "codes")
            self.assertEqual((panel.returncode, panel.stdout), (0, '{"ok":true}\n'), panel.stderr)
            got = wait_for(lambda: (lambda g: g if len(g) >= 2 else None)(c.s.execute("return window.__got")), 5)
            self.assertCountEqual(got, [["peer:ping", {"n": 1}], ["app:switch-panel", {"panel": "codes"}]])

    def test_cli_login_is_adopted_by_the_open_console(self):
        with self.console() as c:
            c.wait_path("/login", 20)
            done = c.pelkor("login", "--company", DEMO["company"], "--user", DEMO["user"], "--password-stdin",
                            input=DEMO["password"] + "\n")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertNotIn(DEMO["password"], done.stdout + done.stderr)
            record = c.peer.read()
            self.assertEqual(record["updatedBy"], "cli")
            wait_for(lambda: c.page_tokens().get("accessToken") == record["accessToken"], 5,
                     what="page adopts the tool's sign-in")
            self.assertEqual(c.page_refresh_requests(), [])

    def test_cli_status_reads_the_console_session_and_logout_signs_the_console_out(self):
        with self.console() as c:
            c.sign_in_through_window()
            record = wait_for(c.peer.read, 10)
            status = c.pelkor("status", "--json")
            self.assertEqual(status.returncode, 0, status.stderr)
            view = json.loads(status.stdout)
            self.assertEqual((view["username"], view["orgId"], view["updatedBy"]),
                             (DEMO["user"], record["orgId"], "localhost"))
            self.assertNotIn(record["accessToken"], status.stdout)
            out = c.pelkor("logout")
            self.assertEqual(out.returncode, 0, out.stderr)
            c.wait_path("/login", 5)
            self.assertEqual(c.page_tokens(), {})
            self.assertEqual(c.pelkor("status").returncode, 4)

    # --- the window ---------------------------------------------------------------

    def test_outside_addresses_open_in_the_desktop_handler_and_the_console_stays(self):
        c = self.console()
        # A desktop default handler for web and mail addresses that only records what it was given.
        opened = c.home / "opened-urls.txt"
        recorder = c.home / "record-url"
        recorder.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
        recorder.chmod(0o755)
        apps = c.home / ".local" / "share" / "applications"
        apps.mkdir(parents=True)
        schemes = ["http", "https", "mailto"]
        (apps / "quorin-test-handler.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
            f"Exec={recorder} %u\nMimeType={';'.join(f'x-scheme-handler/{x}' for x in schemes)};\n")
        config = c.home / ".config"
        config.mkdir(exist_ok=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\n" + "".join(f"x-scheme-handler/{x}=quorin-test-handler.desktop\n" for x in schemes))
        with c:
            s = c.s
            wait_for(lambda: c.path() == "/login", 20, what="sign-in page")
            start = s.execute("return location.href")
            lines = lambda: opened.read_text().split() if opened.exists() else []
            steps = [
                ("a link", "const a = document.createElement('a'); a.href = arguments[0]; document.body.append(a); a.click();",
                 "https://releases.example.com/notes?v=1.4.0"),
                # A link for a new window, pressed the way a user presses it (a popup needs a gesture).
                ("a new window", "const a = document.createElement('a'); a.id = 'out'; a.target = '_blank';"
                 " a.style.cssText = 'position:fixed;top:0;left:0;z-index:2147483647;padding:8px;background:#fff';"
                 " a.href = arguments[0]; a.textContent = 'out'; document.body.prepend(a);",
                 "https://docs.example.com/guide"),
                ("a mail address", "location.href = arguments[0];", "mailto:ops@example.com"),
            ]
            for n, (what, script, url) in enumerate(steps, 1):
                if n == 3:
                    # A local file goes neither into the console's view nor to the handler.
                    s.execute("location.href = 'file:///etc/hostname';")
                s.execute(script, url)
                if what == "a new window":
                    s.click(s.find("#out"))
                wait_for(lambda: len(lines()) >= n, 15, what=f"{what} handed to the desktop")
                self.assertEqual(lines()[-1], url)
            self.assertEqual(len(lines()), 3)
            # The console is still on its page, with its document, able to run script.
            self.assertEqual(s.execute("return location.href"), start)
            self.assertTrue(s.execute("return !!document.querySelector('input[placeholder=\"请输入公司名称\"]')"))

    def test_a_csv_export_lands_in_the_download_directory_under_a_new_name_and_the_page_says_where(self):
        c = self.console()
        # The user's XDG download directory, already holding a file of the export's name.
        downloads = c.home / "下载"
        downloads.mkdir()
        (downloads / "quorin-trend.csv").write_text("older file\n")
        config = c.home / ".config"
        config.mkdir(exist_ok=True)
        (config / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/下载"\n')
        # "打开文件夹" goes to the desktop's handler for folders; this one only records.
        opened = c.home / "opened-folders.txt"
        recorder = c.home / "record-folder"
        recorder.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
        recorder.chmod(0o755)
        apps = c.home / ".local" / "share" / "applications"
        apps.mkdir(parents=True)
        (apps / "quorin-test-folders.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Folders\nNoDisplay=true\n"
            f"Exec={recorder} %u\nMimeType=inode/directory;\n")
        (config / "mimeapps.list").write_text("[Default Applications]\ninode/directory=quorin-test-folders.desktop\n")
        with c:
            s = c.s
            c.sign_in_through_window()
            c.wait_path("/dashboard", 20)
            button = "//button[normalize-space(.)='导出趋势 CSV']"
            wait_for(lambda: s.execute(
                "return !!document.evaluate(arguments[0], document, null, 9, null).singleNodeValue", button), 20,
                what="trend export button")
            s.click(s.find_xpath(button))
            saved = downloads / "quorin-trend (1).csv"
            try:
                wait_for(lambda: saved.exists() and saved.stat().st_size > 0, 30, what="the saved export")
            except TimeoutError:
                c.shot("download-missing")
                raise AssertionError(f"in {downloads}: {sorted(p.name for p in downloads.iterdir())}; home: "
                                     f"{sorted(str(p.relative_to(c.home)) for p in c.home.rglob('*.csv'))}; page: "
                                     f"{s.execute('return document.body.innerText')[-400:]}")
            self.assertEqual((downloads / "quorin-trend.csv").read_text(), "older file\n")
            self.assertTrue(saved.read_text().strip())
            # The page reports the final path.
            said = f"已保存到 {saved}"
            wait_for(lambda: said in s.execute("return document.body.innerText"), 15, what="the saved path on the page")
            # The notice's button, pressed from script: the toast may still be sliding in.
            s.execute("[...document.querySelectorAll('button')].find(b => b.textContent.trim() === '打开文件夹').click()")
            wait_for(lambda: opened.exists() and opened.read_text().strip(), 15, what="the folder handed to the desktop")
            # The handler gets the folder as an address or, from some GLib versions, as a path.
            self.assertIn(opened.read_text().split("\n")[0], (downloads.as_uri(), str(downloads)))
            # A second export takes the next free name; nothing is replaced.
            s.click(s.find_xpath(button))
            wait_for(lambda: (downloads / "quorin-trend (2).csv").exists(), 20, what="the second export")
            self.assertEqual(saved.read_text(), (downloads / "quorin-trend (2).csv").read_text())
            # The page cannot have any other folder opened.
            self.assertEqual(s.invoke("download.show_in_folder", {"path": "/etc/passwd"}),
                             {"error": "不是本次保存的下载文件"})

    def test_window_is_fitted_to_a_small_screen(self):
        with xvfb(1024, 700) as small:
            c = Console(small)
            self.addCleanup(rmtree, c.home)
            with c:
                size = c.s.invoke("window.outer_size")["ok"]
                pos = c.s.invoke("window.outer_position")["ok"]
                area = c.s.invoke("window.current_monitor")["ok"]["workArea"]
                self.assertLessEqual(size["width"], area["size"]["width"] * 0.9)
                self.assertLessEqual(size["height"], area["size"]["height"] * 0.9)
                cx = pos["x"] + size["width"] / 2 - area["position"]["x"]
                cy = pos["y"] + size["height"] / 2 - area["position"]["y"]
                self.assertAlmostEqual(cx, area["size"]["width"] / 2, delta=2)
                self.assertAlmostEqual(cy, area["size"]["height"] / 2, delta=2)

    def test_agent_runtime_commands_start_the_runtime_and_the_assistant_connects(self):
        # Without a gateway setting the runtime commands are not registered.
        with self.console() as plain:
            self.assertEqual(plain.s.invoke("get_openclaw_status"), {"error": "Command get_openclaw_status not found"})

        c = self.console()
        c.env["QUORIN_OPENCLAW_GATEWAY"] = f"ws://127.0.0.1:{SIM_PORT}/openclaw/gateway"
        with c:
            self.assertEqual(c.s.invoke("get_openclaw_status"), {"ok": {"status": "idle"}})
            c.sign_in_through_window()
            wait_for(lambda: c.path() not in ("/login", ""), 10)
            c.s.execute_async("""
                const done = arguments[0];
                window.__progress = [];
                window.__restarted = 0;
                const b = window.__PELKOR_BRIDGE__;
                Promise.all([
                  b.listen('openclaw-download-progress', p => window.__progress.push(p.phase)),
                  b.listen('openclaw-restarted', () => { window.__restarted++; }),
                ]).then(() => done());
            """)
            # Into the assistant without a page load, so the listeners stay.
            c.s.execute("history.pushState({}, '', '/agent'); dispatchEvent(new PopStateEvent('popstate'));")
            status = "document.querySelector('[data-testid=gateway-status]')?.dataset.status"
            try:
                wait_for(lambda: c.s.execute(f"return {status}") == "open", 30, what="gateway connection")
            except TimeoutError:
                c.shot("agent-not-connected")
                raise
            phases = c.s.execute("return [...new Set(window.__progress)]")
            self.assertEqual(phases, ["manifest", "downloading", "verifying", "extracting", "done"])
            self.assertEqual(c.s.invoke("get_openclaw_status"), {"ok": {"status": "running"}})
            endpoint = c.s.invoke("get_openclaw_endpoint")["ok"]
            self.assertEqual(endpoint["ws_url"], c.env["QUORIN_OPENCLAW_GATEWAY"])
            self.assertEqual(jwt_claims(endpoint["token"])["token_use"], "openclaw-gateway")
            unpacked = c.home / ".pelkor" / "openclaw" / endpoint["version"] / "openclaw" / "runtime.json"
            self.assertEqual(json.loads(unpacked.read_text())["version"], endpoint["version"])

            # New credentials restart the runtime: the page hears it and connects again.
            self.assertEqual(c.s.invoke("refresh_openclaw_jwt"), {"ok": None})
            wait_for(lambda: c.s.execute("return window.__restarted") == 1, 10, what="openclaw-restarted")
            wait_for(lambda: c.s.execute(f"return {status}") == "open", 30, what="gateway reconnection")
            c.shot("agent-connected")

    def test_skill_commands_install_and_uninstall_a_granted_skill(self):
        c = self.console()
        c.env["QUORIN_OPENCLAW_GATEWAY"] = f"ws://127.0.0.1:{SIM_PORT}/openclaw/gateway"
        with c:
            c.sign_in_through_window()
            wait_for(lambda: c.path() not in ("/login", ""), 10)
            c.s.execute("history.pushState({}, '', '/agent'); dispatchEvent(new PopStateEvent('popstate'));")
            status = "document.querySelector('[data-testid=gateway-status]')?.dataset.status"
            wait_for(lambda: c.s.execute(f"return {status}") == "open", 60, what="gateway connection")
            version = c.s.invoke("get_openclaw_endpoint")["ok"]["version"]
            folder = c.home / ".pelkor" / "openclaw" / version / "skills" / "batch-daily-report"
            click = """
                const [scope, name] = arguments;
                const root = scope ? document.querySelector(scope) : document;
                const b = root && [...root.querySelectorAll('button')].find(
                  x => x.textContent.trim() === name || x.getAttribute('aria-label') === name);
                if (b) b.click();
                return !!b;
            """
            card = "[data-testid=skill-batch-daily-report]"
            wait_for(lambda: c.s.execute(click, None, "技能商店"), 10, what="skill store button")
            try:
                wait_for(lambda: c.s.execute(click, card, "安装"), 20, what="install button")
                wait_for(lambda: (folder / "skill.json").is_file(), 30, what="unpacked skill")
                wait_for(lambda: c.s.execute(f"return [...document.querySelectorAll('{card} button')]"
                                             ".some(b => (b.getAttribute('aria-label') ?? b.textContent.trim()) === '卸载')"),
                         10, what="uninstall button")
            except TimeoutError:
                c.shot("skill-not-installed")
                raise
            self.assertEqual(json.loads((folder / "skill.json").read_text())["slug"], "batch-daily-report")
            # The runtime reports it once the space reloads its configuration.
            c.s.execute(click, None, "对话")
            sidebar = "document.querySelector('aside[aria-label=\"会话列表\"]')?.textContent ?? ''"
            wait_for(lambda: "批次日报" in c.s.execute(f"return {sidebar}"), 20, what="skill in the sidebar")

            c.s.execute(click, None, "技能商店")
            wait_for(lambda: c.s.execute(click, card, "卸载"), 20, what="uninstall button")
            wait_for(lambda: not folder.exists(), 20, what="skill folder removed")
            # A slug that names another folder is refused before anything is fetched or written.
            refused = c.s.invoke("install_openclaw_skill", {"slug": "../escape", "jwt": "x", "enterpriseId": None})
            self.assertIn("error", refused)
            self.assertFalse((c.home / ".pelkor" / "openclaw" / version / "escape").exists())

    def test_builtins_answer_from_the_application_configuration(self):
        c = self.console()
        with c:
            s = c.s
            self.assertEqual(s.invoke("app.identifier"), {"ok": "com.pelkor.quorin"})
            self.assertEqual(s.invoke("path.resolve_directory", {"directory": "appConfig"}),
                             {"ok": f"{c.home}/.config/com.pelkor.quorin"})
            self.assertEqual(s.invoke("window.is_minimized"), {"ok": False})
            self.assertGreater(s.invoke("window.inner_size")["ok"]["width"], 0)
            self.assertEqual(s.invoke("window.set_size", {"width": 10, "height": 10}),
                             {"error": "Command window.set_size not allowed by ACL"})
            self.assertRegex(s.invoke("tray.new")["error"], "^Command tray.new is not available in this runtime: .+")


class RenewalRaceTest(unittest.TestCase):
    """Short-lived tokens, so every keep-alive check in the page renews."""

    @classmethod
    def setUpClass(cls):
        cls.sim = Simulator({"SIM_ACCESS_TTL": "200"})
        cls.display_cm = xvfb(1920, 1080)
        cls.display = cls.display_cm.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display_cm.__exit__(None, None, None)
        cls.sim.stop()

    def test_console_renewal_racing_a_peer_renewal_keeps_the_peer_tokens(self):
        c = Console(self.display)
        self.addCleanup(rmtree, c.home)
        with c:
            c.sign_in_through_window()
            before = wait_for(c.peer.read, 10)
            # The peer renews under the lock; meanwhile the page is told to check its session.
            with c.peer.locked():
                status, body = post_json(f"{API}/auth/refresh", {"refreshToken": before["refreshToken"],
                                                                 "organizationId": before["orgId"]})
                self.assertEqual(status, 200)
                peer_record = c.peer.session_from_tokens(body)
                peer_record["expiresAt"] = max(peer_record["expiresAt"], before["expiresAt"] + 1)
                c.s.execute("window.dispatchEvent(new Event('focus'))")
                # The page's renewal is refused (the peer spent that refresh
                # token); it must wait for the peer, never show sign-in.
                paths = set()
                end = time.monotonic() + 1.0
                while time.monotonic() < end:
                    paths.add(c.path())
                c.peer.write(peer_record)
            stored = lambda: c.s.execute("return sessionStorage.getItem('pelkor_tokens')") or ""
            wait_for(lambda: paths.add(c.path()) or peer_record["accessToken"] in stored(), 10,
                     what="page adopts the peer's tokens")
            end = time.monotonic() + 1.0
            while time.monotonic() < end:
                paths.add(c.path())
            self.assertEqual(c.peer.read()["accessToken"], peer_record["accessToken"])
            self.assertNotIn("/login", paths)


class CliRenewalTest(unittest.TestCase):
    """The platform hands out 30-second tokens, so every stored session is
    near expiry for the tool."""

    @classmethod
    def setUpClass(cls):
        cls.sim = Simulator({"SIM_ACCESS_TTL": "30"})
        cls.display_cm = xvfb(1920, 1080)
        cls.display = cls.display_cm.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display_cm.__exit__(None, None, None)
        cls.sim.stop()

    def test_cli_token_renews_the_console_session_and_the_console_adopts_it(self):
        c = Console(self.display)
        self.addCleanup(rmtree, c.home)
        with c:
            c.sign_in_through_window()
            signed_in = wait_for(c.peer.read, 10)
            wait_for(lambda: c.page_tokens().get("accessToken") == signed_in["accessToken"], 5)

            # The tool renews under the lock; the page takes the result over
            # from the file without a request of its own.
            first = c.pelkor("token")
            self.assertEqual(first.returncode, 0, first.stderr)
            renewed = c.peer.read()
            self.assertEqual(first.stdout, renewed["accessToken"] + "\n")
            self.assertNotEqual(renewed["refreshToken"], signed_in["refreshToken"])
            self.assertEqual((renewed["updatedBy"], renewed["userKey"]), ("cli", signed_in["userKey"]))
            wait_for(lambda: c.page_tokens().get("refreshToken") == renewed["refreshToken"], 5,
                     what="page adopts the tool's renewal")
            self.assertEqual(c.page_refresh_requests(), [])

            # The page renews next, from the adopted tokens, and writes back.
            c.s.execute("window.dispatchEvent(new Event('focus'))")
            by_page = wait_for(lambda: (lambda r: r if r and r["refreshToken"] != renewed["refreshToken"] else None)(
                c.peer.read()), 10, what="page renewal written back")
            self.assertEqual(by_page["updatedBy"], "localhost")

            # And the tool again from the page's: no one spent a dead refresh
            # token, so the chain is still alive at the end.
            second = c.pelkor("token")
            self.assertEqual(second.returncode, 0, second.stderr)
            last = c.peer.read()
            self.assertNotEqual(last["refreshToken"], by_page["refreshToken"])
            wait_for(lambda: c.page_tokens().get("accessToken") == last["accessToken"], 5,
                     what="page adopts the second renewal")
            me = c.pelkor("api", "GET", "/users/me")
            self.assertEqual(me.returncode, 0, me.stderr)
            self.assertEqual(json.loads(me.stdout)["username"], DEMO["user"])
            self.assertNotEqual(c.path(), "/login")


if __name__ == "__main__":
    unittest.main(verbosity=2)
