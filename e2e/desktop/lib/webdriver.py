"""A small W3C WebDriver client (standard library only) and the helpers that
run the desktop executable under Xvfb through WebKitWebDriver."""

from __future__ import annotations

import base64
import contextlib
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request
from pathlib import Path
from typing import Any, Iterator


class WebDriverError(RuntimeError):
    pass


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout: float = 10.0, interval: float = 0.05, what: str = "condition"):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(interval)
    raise TimeoutError(f"timed out after {timeout}s waiting for {what} (last: {last!r})")


@contextlib.contextmanager
def xvfb(width: int = 1920, height: int = 1080) -> Iterator[str]:
    """Starts a private Xvfb server and yields its DISPLAY value."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_fd)
    try:
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        yield f":{number}"
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()


class Session:
    def __init__(self, base: str, session_id: str):
        self.base = base
        self.id = session_id

    def _call(self, method: str, path: str, body: Any = None, timeout: float = 60) -> Any:
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(
            f"{self.base}/session/{self.id}{path}", data=data, method=method,
            headers={"Content-Type": "application/json"},
        )
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            payload = e.read().decode(errors="replace")
            raise WebDriverError(f"{method} {path}: {e.code} {payload}") from None

    def navigate(self, url: str) -> None:
        self._call("POST", "/url", {"url": url})

    def url(self) -> str:
        return self._call("GET", "/url")

    def title(self) -> str:
        return self._call("GET", "/title")

    def execute(self, script: str, *args: Any) -> Any:
        return self._call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script: str, *args: Any, timeout: float = 30) -> Any:
        """The script's last argument is the callback that ends it."""
        return self._call("POST", "/execute/async", {"script": script, "args": list(args)}, timeout=timeout + 5)

    def find(self, css: str) -> str:
        value = self._call("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(value.values()))

    def find_xpath(self, xpath: str) -> str:
        value = self._call("POST", "/element", {"using": "xpath", "value": xpath})
        return next(iter(value.values()))

    def click(self, element: str) -> None:
        self._call("POST", f"/element/{element}/click", {})

    def type(self, element: str, text: str) -> None:
        self._call("POST", f"/element/{element}/value", {"text": text})

    def fill(self, css: str, text: str) -> None:
        """Sets an input's value the way typing does for React: through the
        native setter, then an input event (WebKit's automation keystrokes
        do not always reach controlled inputs)."""
        self.execute("""
            const [css, text] = arguments;
            const el = document.querySelector(css);
            el.focus();
            Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, text);
            el.dispatchEvent(new Event('input', { bubbles: true }));
        """, css, text)

    def screenshot(self, path: Path) -> None:
        png = self._call("GET", "/screenshot")
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(base64.b64decode(png))

    def set_timeouts(self, script_ms: int) -> None:
        self._call("POST", "/timeouts", {"script": script_ms})

    def invoke(self, command: str, args: dict | None = None, timeout: float = 30) -> dict:
        """Calls the page's bridge; returns {"ok": value} or {"error": text}."""
        return self.execute_async(
            """
            const [cmd, args, done] = arguments;
            const bridge = window.__PELKOR_BRIDGE__;
            if (!bridge) { done({ error: "no bridge" }); return; }
            bridge.invoke(cmd, args).then(v => done({ ok: v === undefined ? null : v }),
                                          e => done({ error: typeof e === "string" ? e : "non-text: " + String(e) }));
            """,
            command, args or {}, timeout=timeout,
        )


@contextlib.contextmanager
def driver_session(binary: str, args: list[str], env: dict[str, str], timeout: float = 60) -> Iterator[Session]:
    """Starts WebKitWebDriver with env, asks it to launch binary with args,
    yields the session, and tears everything down."""
    port = free_port()
    drv = subprocess.Popen(
        ["WebKitWebDriver", f"--port={port}"], env=env,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
    )
    base = f"http://127.0.0.1:{port}"
    session = None
    try:
        def ready():
            try:
                with urllib.request.urlopen(f"{base}/status", timeout=1) as r:
                    return json.loads(r.read())["value"].get("ready", True)
            except OSError:
                return False
        wait_for(ready, 10, what="WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": args},
        }}}
        req = urllib.request.Request(f"{base}/session", data=json.dumps(caps).encode(), method="POST",
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                value = json.loads(r.read())["value"]
        except urllib.error.HTTPError as e:
            raise WebDriverError(f"new session: {e.code} {e.read().decode(errors='replace')}") from None
        session = Session(base, value["sessionId"])
        session.set_timeouts(60_000)
        yield session
    finally:
        if session is not None:
            with contextlib.suppress(Exception):
                urllib.request.urlopen(urllib.request.Request(f"{base}/session/{session.id}", method="DELETE"), timeout=10)
        with contextlib.suppress(ProcessLookupError):
            os.killpg(drv.pid, signal.SIGTERM)
        try:
            drv.wait(5)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(drv.pid, signal.SIGKILL)


def desktop_env(display: str, home: Path, extra: dict[str, str] | None = None) -> dict[str, str]:
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "DISPLAY": display,
        "HOME": str(home),
        "XDG_RUNTIME_DIR": str(home / ".xdg"),
        "LANG": "C.UTF-8",
        # No accessibility bus or GPU under Xvfb.
        "NO_AT_BRIDGE": "1",
        "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
        "LIBGL_ALWAYS_SOFTWARE": "1",
    }
    (home / ".xdg").mkdir(parents=True, exist_ok=True, mode=0o700)
    if os.geteuid() == 0:
        # WebKit's bubblewrap sandbox cannot start as root inside containers.
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    if extra:
        env.update(extra)
    return env


def temp_home() -> Path:
    return Path(tempfile.mkdtemp(prefix="quorin-home-"))


def rmtree(path: Path) -> None:
    shutil.rmtree(path, ignore_errors=True)
