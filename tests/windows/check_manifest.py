"""Reads the application manifest (resource 1 of type RT_MANIFEST) back from the built programs
with pefile and checks its entries with an XML parser: the window program asks for the common
controls of version 6, per-monitor v2 awareness of the display scale with the system-wide
fallback, long paths and the supported systems; the console program names the supported systems
only, so it stays a console program that neither styles nor scales anything.

Run as: /usr/bin/python3 check_manifest.py WINDOW.exe CLI.exe
"""

import sys
import xml.etree.ElementTree as ElementTree

import pefile

RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SUPPORTED_OS = {
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
}
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def manifests(pe):
    """Every RT_MANIFEST resource as (id, bytes)."""
    found = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != RT_MANIFEST:
            continue
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = language.data.struct
                found.append((entry.id, pe.get_data(data.OffsetToData, data.Size)))
    return found


def read_manifest(path, subsystem):
    pe = pefile.PE(path)
    check(pe.OPTIONAL_HEADER.Subsystem == subsystem,
          f"{path}: subsystem {pe.OPTIONAL_HEADER.Subsystem}, expected {subsystem}")
    found = manifests(pe)
    check(len(found) == 1 and found[0][0] == 1,
          f"{path}: expected one manifest as resource 1, found ids {[i for i, _ in found]}")
    if not found:
        return None
    return ElementTree.fromstring(found[0][1])


def supported_os(root, path):
    ids = {e.get("Id") for e in root.iter(f"{COMPAT}supportedOS")}
    check(ids == SUPPORTED_OS, f"{path}: supportedOS {sorted(ids)}")


def setting(root, name):
    values = [e.text.strip() for e in root.iter(name) if e.text]
    return values[0] if len(values) == 1 else None


def check_window(path):
    root = read_manifest(path, IMAGE_SUBSYSTEM_WINDOWS_GUI)
    if root is None:
        return
    check(root.tag == f"{ASM_V1}assembly", f"{path}: root {root.tag}")
    common = [
        a for a in root.iter(f"{ASM_V1}assemblyIdentity")
        if a.get("name") == "Microsoft.Windows.Common-Controls"
    ]
    check(len(common) == 1, f"{path}: no dependency on the common controls")
    if common:
        check(common[0].get("version") == "6.0.0.0", f"{path}: common controls {common[0].get('version')}")
        check(common[0].get("publicKeyToken") == "6595b64144ccf1df", f"{path}: common controls' key")
        check(common[0].get("type") == "win32", f"{path}: common controls' type")
    # The system-wide awareness for systems that know only dpiAware; per-monitor v2 first for
    # those that read dpiAwareness, which then ignore dpiAware.
    check(setting(root, f"{SETTINGS_2005}dpiAware") == "true", f"{path}: dpiAware")
    awareness = setting(root, f"{SETTINGS_2016}dpiAwareness")
    check(awareness is not None and [v.strip().lower() for v in awareness.split(",")] ==
          ["permonitorv2", "system"], f"{path}: dpiAwareness {awareness!r}")
    check(setting(root, f"{SETTINGS_2016}longPathAware") == "true", f"{path}: longPathAware")
    settings = list(root.iter(f"{ASM_V3}windowsSettings"))
    check(len(settings) == 1, f"{path}: {len(settings)} windowsSettings")
    supported_os(root, path)


def check_console(path):
    root = read_manifest(path, IMAGE_SUBSYSTEM_WINDOWS_CUI)
    if root is None:
        return
    supported_os(root, path)
    check(not list(root.iter(f"{ASM_V1}dependency")), f"{path}: has a dependency")
    check(not list(root.iter(f"{ASM_V3}windowsSettings")), f"{path}: has window settings")


def main():
    window, console = sys.argv[1], sys.argv[2]
    check_window(window)
    check_console(console)
    for failure in failures:
        print("check_manifest:", failure, file=sys.stderr)
    if failures:
        return 1
    print("check_manifest: both manifests hold their entries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
