#!/usr/bin/env python3
"""The Debian package as a user gets it: what it declares and carries, a
lintian run without errors, and (as root) an apt install after which the
console starts from its menu entry and installs a working pelkor."""

from __future__ import annotations

import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e" / "desktop"))
from lib.webdriver import desktop_env, rmtree, wait_for, xvfb  # noqa: E402

DEB = Path(os.environ.get("QUORIN_DEB", ""))
PKG = "pelkor-quorin-console"
APP_ID = "com.pelkor.quorin"
VERSION = os.environ.get("QUORIN_VERSION", "")

EXPECTED_FILES = [
    "/usr/bin/pelkor-quorin-console",
    "/usr/lib/pelkor-quorin-console/pelkor",
    "/usr/share/pelkor-quorin-console/pelkor",
    f"/usr/share/applications/{APP_ID}.desktop",
    f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
    "/usr/share/doc/pelkor-quorin-console/copyright",
    "/usr/share/doc/pelkor-quorin-console/changelog.gz",
    "/usr/share/man/man1/pelkor-quorin-console.1.gz",
]


def sh(*args: str, **kw) -> subprocess.CompletedProcess:
    return subprocess.run(list(args), capture_output=True, text=True, **kw)


def desktop_entry(path: Path) -> configparser.SectionProxy:
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


class PackageContents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="quorin-deb-"))
        sh("dpkg-deb", "-x", str(DEB), str(cls.tmp), check=True)

    @classmethod
    def tearDownClass(cls):
        rmtree(cls.tmp)

    def field(self, name: str) -> str:
        return sh("dpkg-deb", "-f", str(DEB), name, check=True).stdout.strip()

    def test_control_fields_declare_the_runtime_libraries(self):
        self.assertEqual(self.field("Package"), PKG)
        self.assertEqual(self.field("Version"), VERSION)
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        for lib in ["libwebkit2gtk-4.1-0", "libgtk-3-0", "libcurl4", "fonts-noto-cjk"]:
            self.assertIn(lib, depends)

    def test_files_and_their_modes(self):
        for f in EXPECTED_FILES:
            self.assertTrue(os.path.lexists(self.tmp / f.lstrip("/")), f)
        for exe in ["usr/bin/pelkor-quorin-console", "usr/lib/pelkor-quorin-console/pelkor"]:
            self.assertEqual((self.tmp / exe).stat().st_mode & 0o777, 0o755, exe)
        # The resource directory's pelkor is the tool (a relative link: the
        # binary itself may not live under share/).
        link = self.tmp / "usr/share/pelkor-quorin-console/pelkor"
        self.assertTrue(link.is_symlink())
        self.assertEqual(os.readlink(link), "../../lib/pelkor-quorin-console/pelkor")
        self.assertEqual(link.resolve(), (self.tmp / "usr/lib/pelkor-quorin-console/pelkor").resolve())

    def test_menu_entry_icon_and_appstream_fit_together(self):
        entry = desktop_entry(self.tmp / f"usr/share/applications/{APP_ID}.desktop")
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Exec"].split()[0], "pelkor-quorin-console")
        self.assertEqual(entry["Name[zh_CN]"], "Pelkor 启衡 控制台")
        self.assertTrue((self.tmp / f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg").exists())
        metainfo = self.tmp / f"usr/share/metainfo/{APP_ID}.metainfo.xml"
        text = metainfo.read_text()
        self.assertIn(f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>", text)
        self.assertIn(f"<release version=\"{VERSION}\"", text)
        if shutil.which("appstreamcli"):
            r = sh("appstreamcli", "validate", "--no-net", str(metainfo))
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_lintian_reports_no_error(self):
        r = sh("lintian", "--fail-on", "error", "--no-tag-display-limit", str(DEB))
        sys.stderr.write(r.stdout)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertNotRegex(r.stdout, r"(?m)^E: ")


@unittest.skipUnless(os.geteuid() == 0, "installing the package needs root (CI runs as root)")
class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        had = sh("dpkg-query", "-W", "-f=${Status}", PKG).stdout
        cls.was_installed = "install ok installed" in had
        r = sh("apt-get", "install", "-y", "-q", "--no-install-recommends", "--allow-downgrades", str(DEB.resolve()),
               env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
        if r.returncode != 0:
            raise RuntimeError(f"apt-get install failed:\n{r.stdout}\n{r.stderr}")

    @classmethod
    def tearDownClass(cls):
        if not cls.was_installed:
            sh("apt-get", "remove", "-y", "-q", PKG, env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})

    def test_installed_files(self):
        listed = set(sh("dpkg", "-L", PKG, check=True).stdout.split("\n"))
        for f in EXPECTED_FILES:
            self.assertIn(f, listed)
            self.assertTrue(os.path.lexists(f), f)

    def test_console_starts_from_its_menu_entry_and_installs_pelkor(self):
        entry = desktop_entry(Path(f"/usr/share/applications/{APP_ID}.desktop"))
        argv = [a for a in entry["Exec"].split() if not a.startswith("%")]
        home = Path(tempfile.mkdtemp(prefix="quorin-pkg-home-"))
        self.addCleanup(rmtree, home)
        with xvfb(1280, 800) as display:
            env = desktop_env(display, home)
            env["PATH"] = "/usr/local/bin:/usr/bin:/bin"
            exe = shutil.which(argv[0], path=env["PATH"])
            self.assertEqual(exe, "/usr/bin/pelkor-quorin-console")
            console = subprocess.Popen([exe, *argv[1:]], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, cwd=home)
            try:
                tool = home / ".local" / "bin" / "pelkor"
                wait_for(lambda: tool.exists() and (home / ".pelkor/runtime/quorin-app.token").exists()
                         or console.poll() is not None, 30, what="console start")
                self.assertIsNone(console.poll(), "the console exited")
                # Installed from the package's resource directory, not from a build tree.
                self.assertEqual(tool.read_bytes(), Path("/usr/lib/pelkor-quorin-console/pelkor").read_bytes())
                version = sh(str(tool), "--version", env=env)
                self.assertEqual((version.returncode, version.stdout), (0, f"pelkor {VERSION}\n"))
                emit = sh(str(tool), "console", "emit", "package:ping", env=env)
                self.assertEqual(emit.returncode, 0, emit.stderr)
            finally:
                console.terminate()
                try:
                    console.wait(10)
                except subprocess.TimeoutExpired:
                    console.kill()
                    console.wait(5)


if __name__ == "__main__":
    if not DEB.is_file():
        sys.exit(f"QUORIN_DEB must name the package to test (got {str(DEB)!r})")
    unittest.main(verbosity=2)
