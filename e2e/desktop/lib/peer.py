"""A command-line peer of the desktop console, speaking only what the
`pelkor` tool shares with it: the session file, its lock, the logout marker,
the audit log and the control endpoint. Written independently of the native
library on purpose, so the suite checks the file format from the outside."""

from __future__ import annotations

import base64
import fcntl
import json
import os
import time
import urllib.error
import urllib.request
from collections import OrderedDict
from pathlib import Path

SESSION = "pelkor-session.json"
LOCK = "pelkor-session.lock"
LOGOUT = "pelkor-session.logout"
AUDIT = "pelkor-session.audit.jsonl"


def now_ms() -> int:
    return time.time_ns() // 1_000_000


def jwt_claims(token: str) -> dict:
    part = token.split(".")[1]
    return json.loads(base64.urlsafe_b64decode(part + "=" * (-len(part) % 4)))


def post_json(url: str, body: dict, headers: dict | None = None, timeout: float = 10) -> tuple[int, object]:
    req = urllib.request.Request(url, data=json.dumps(body).encode(), method="POST",
                                 headers={"Content-Type": "application/json", **(headers or {})})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            raw = r.read()
            return r.status, json.loads(raw) if raw else None
    except urllib.error.HTTPError as e:
        raw = e.read()
        try:
            return e.code, json.loads(raw)
        except ValueError:
            return e.code, raw.decode(errors="replace")


class Peer:
    def __init__(self, runtime_dir: Path, home: Path, api_base: str):
        self.dir = runtime_dir
        self.home = home
        self.api = api_base.rstrip("/")

    # --- files -----------------------------------------------------------

    def locked(self):
        self.dir.mkdir(parents=True, exist_ok=True)
        fd = os.open(self.dir / LOCK, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o666)

        class Held:
            def __enter__(_):
                fcntl.flock(fd, fcntl.LOCK_EX)
                return _

            def __exit__(_, *exc):
                fcntl.flock(fd, fcntl.LOCK_UN)
                os.close(fd)

        return Held()

    def read(self) -> dict | None:
        try:
            return json.loads((self.dir / SESSION).read_text())
        except (OSError, ValueError):
            return None

    def write(self, record: dict) -> None:
        """Atomic replace, as the tool does; caller holds the lock."""
        order = ["version", "accessToken", "refreshToken", "idToken", "expiresAt", "orgId", "userKey",
                 "scopes", "updatedAt", "updatedBy"]
        out = OrderedDict((k, record[k]) for k in order if record.get(k) is not None or k == "scopes")
        out.setdefault("scopes", [])
        tmp = self.dir / f"pelkor-session.tmp.{os.getpid()}"
        fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w") as f:
            f.write(json.dumps(out, indent=2, ensure_ascii=False))
        os.replace(tmp, self.dir / SESSION)

    def session_from_tokens(self, tokens: dict, updated_by: str = "cli") -> dict:
        claims = jwt_claims(tokens["access_token"])
        org = tokens.get("org_id") or claims.get("org_id")
        return {
            "version": 1,
            "accessToken": tokens["access_token"],
            "refreshToken": tokens["refresh_token"],
            "idToken": tokens.get("id_token"),
            "expiresAt": now_ms() + int(tokens["expires_in"]) * 1000,
            "orgId": org,
            "userKey": f"{claims['sub']}:{org}",
            "scopes": tokens.get("scopes") or [],
            "updatedAt": now_ms(),
            "updatedBy": updated_by,
        }

    # --- what the tool does ----------------------------------------------

    def sign_in(self, company: str, username: str, password: str) -> dict:
        status, body = post_json(f"{self.api}/auth/headless-login",
                                 {"companyName": company, "username": username, "password": password,
                                  "productId": "quorin"})
        assert status == 200, (status, body)
        record = self.session_from_tokens(body)
        with self.locked():
            self.write(record)
            (self.dir / LOGOUT).unlink(missing_ok=True)
        return record

    def renew(self) -> dict:
        with self.locked():
            current = self.read()
            assert current, "no session to renew"
            status, body = post_json(f"{self.api}/auth/refresh",
                                     {"refreshToken": current["refreshToken"], "organizationId": current.get("orgId")})
            assert status == 200, (status, body)
            record = self.session_from_tokens(body)
            # A renewal must move the expiry forward for the same user.
            record["expiresAt"] = max(record["expiresAt"], current["expiresAt"] + 1)
            self.write(record)
            return record

    def sign_out(self) -> None:
        with self.locked():
            (self.dir / LOGOUT).write_text(str(now_ms()))
            (self.dir / SESSION).unlink(missing_ok=True)
            line = json.dumps({"at": now_ms(), "event": "explicit_logout", "pid": os.getpid(),
                               "process": "pelkor-peer"}, separators=(",", ":"), sort_keys=True)
            fd = os.open(self.dir / AUDIT, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
            with os.fdopen(fd, "a") as f:
                f.write(line + "\n")

    # --- control endpoint ------------------------------------------------

    def endpoint(self) -> tuple[int, str]:
        d = self.home / ".pelkor" / "runtime"
        return int((d / "quorin-app.port").read_text().strip()), (d / "quorin-app.token").read_text().strip()

    def control(self, kind: str, target: str, args=None, token: str | None = None,
                method: str | None = None, path: str | None = None, body=None) -> tuple[int, object]:
        port, real = self.endpoint()
        request = {"token": token if token is not None else real, "kind": kind, "target": target}
        for key, value in (("args", args), ("method", method), ("path", path), ("body", body)):
            if value is not None:
                request[key] = value
        return post_json(f"http://127.0.0.1:{port}/control", request)
