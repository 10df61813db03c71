"""Builds the mod archives <n>.zip of the demo catalogue into a folder.

    /usr/bin/python3 demo/make_catalogue.py TARGET

The archives are generated rather than kept in the repository. What they hold comes from
readable files:
  demo/catalogue.json                  per mod number, the payload files: a path relative to
                                       the game folder ("{version}" stands for the game
                                       version) and the file's lines
  demo/server/Brelan4/Varnok/
    Setting_Server.txt                 line 3: the game version
    Modlist_Server.txt                 the mods and their upload stamps
    <n>.inf                            the description, stored in the archive as well

Each archive is laid out relative to the data folder, with backslash separators as Windows
tools write them: Files\\<n>\\mods|res_mods\\<version>\\..., INF_INFO\\<n>.inf and
INF_FILES\\<n>.inf (the payload files relative to the game folder). Entries carry the mod's
upload time, so the same description always gives the same bytes.
"""

import datetime
import json
import os
import sys
import zipfile
from pathlib import Path

DEMO = Path(__file__).resolve().parent
SERVER = DEMO / "server" / "Brelan4" / "Varnok"
STAMP_FORMAT = "%d-%m-%Y %H:%M:%S"


def read_lines(path):
    return path.read_bytes().decode("cp1252").split("\r\n")[:-1]


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def payload_path(number, path, version):
    parts = path.split("/")
    if len(parts) < 3 or parts[0] not in ("mods", "res_mods") or parts[1] != "{version}" \
            or any(part in ("", ".", "..") or "\\" in part for part in parts):
        sys.exit(f"catalogue.json, mod {number}: {path!r} is not mods/{{version}}/... or res_mods/{{version}}/...")
    parts[1] = version
    return "\\".join(parts)


def archive_entries(number, files, version, stamp):
    """The entries of mod number's archive and their time, checked against the catalogue."""
    try:
        when = datetime.datetime.strptime(stamp, STAMP_FORMAT).timetuple()[:6]
    except ValueError:
        sys.exit(f"Modlist_Server.txt, mod {number}: the upload stamp {stamp!r} is not day-month-year h:m:s")
    info_file = (SERVER / f"{number}.inf").read_bytes()
    info_lines = info_file.decode("cp1252").split("\r\n")[:-1]
    if len(info_lines) != 5 or info_lines[4] != stamp:
        sys.exit(f"{number}.inf: expected 5 lines ending with the catalogue's upload stamp {stamp!r}")
    installed = [payload_path(number, path, version) for path in files]
    entries = [(f"Files\\{number}\\{name}", crlf(lines)) for name, lines in zip(installed, files.values())]
    entries += [(f"INF_INFO\\{number}.inf", info_file), (f"INF_FILES\\{number}.inf", crlf(installed))]
    return entries, when


def write_archive(path, entries, when):
    """Writes beside path and renames, so an archive is either complete or absent."""
    partial = path.with_name(f".{path.name}.part")
    try:
        with zipfile.ZipFile(partial, "w") as archive:
            for name, data in entries:
                info = zipfile.ZipInfo(name, date_time=when)
                info.create_system = 0  # MS-DOS attributes, as written on Windows
                info.external_attr = 0x20  # "archive"
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data)
        os.replace(partial, path)
    finally:
        partial.unlink(missing_ok=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} TARGET")
    target = Path(sys.argv[1])

    version = read_lines(SERVER / "Setting_Server.txt")[3]
    stamps = {}
    for line in read_lines(SERVER / "Modlist_Server.txt"):
        fields = line.split(",")
        if len(fields) != 5:
            sys.exit(f"Modlist_Server.txt: {line!r} is no mod record")
        stamps[fields[1]] = fields[3]
    catalogue = json.loads((DEMO / "catalogue.json").read_text(encoding="utf-8"))
    if catalogue.keys() != stamps.keys():
        sys.exit(f"catalogue.json describes mods {sorted(catalogue, key=int)}, "
                 f"Modlist_Server.txt lists {sorted(stamps, key=int)}")
    # Everything is checked before the first archive is written.
    archives = {number: archive_entries(number, files, version, stamps[number])
                for number, files in catalogue.items()}

    target.mkdir(parents=True, exist_ok=True)
    for number, (entries, when) in archives.items():
        write_archive(target / f"{number}.zip", entries, when)
    print(f"{len(archives)} mod archives written to {target}")


if __name__ == "__main__":
    main()
