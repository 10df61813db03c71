"""Builds the mod archives <n>.zip and the preview pictures of the demo catalogue into a folder.

    /usr/bin/python3 demo/make_catalogue.py TARGET [--changed]

The archives and pictures are generated rather than kept in the repository. What they hold
comes from readable files:
  demo/catalogue.json                  per mod number, the payload files: a path relative to
                                       the game folder ("{version}" stands for the game
                                       version; XVM's res_mods/mods and res_mods/configs have
                                       none) and the file's lines; under "race", the
                                       files of the race package
  demo/xvm.json                        the XVM settings catalogue of the set Default: page and
                                       column captions, the settings of each page
  demo/options.json                    per mod number with options: the options, their
                                       alternatives and what each changes, and the XVM flag
  demo/presets.json                    the presets: their mods, descriptions, option choices
                                       and XVM choices
  demo/server/Brelan4/Varnok/
    Setting_Server.txt                 line 3: the game version
    Modlist_Server.txt                 the mods and their upload stamps
    <n>.inf                            the description, stored in the archive as well

Each archive is laid out relative to the data folder, with backslash separators as Windows
tools write them: Files\\<n>\\mods|res_mods\\<version>\\..., INF_INFO\\<n>.inf and
INF_FILES\\<n>.inf (the payload files relative to the game folder). Entries carry the mod's
upload time, so the same description always gives the same bytes.

A mod in options.json gets its option definition <n>.opt3 on the server and as Files\\<n>.opt3 in
its archive (the editor's 11001 lines, or 10601 for a definition that holds only the XVM flag),
the replacement files of its file replacements under Files\\<n>\\BreConfig\\F2R\\<o>\\<k>\\<m>\\ in the
archive, and a picture <n>-OPT<o><k>.jpg for each alternative marked "picture".

Each mod gets the preview pictures <n>-0.jpg and <n>-1.jpg, mods with an even number <n>-2.jpg
as well (see preview_pictures.py), and MAP.zip holds every mod's main picture as IMG\\<n>-0.jpg.

The XVM catalogue becomes xvmcatDefault.txt and xvmsettings[<p>]Default.txt (34 lines per
setting, 20 settings per page, "FAKE" slots filling each page), with the settings' pictures.

The presets become eap.eap, and per preset <name>.eal, <name>.des, <name>.xvm when it has XVM
choices and <n><name>.opt3 for each mod it chooses options for (the mod's definition with the
chosen alternatives preselected).

--changed builds the catalogue as the operator changed it later (demo/changed.json): the mods
under "changed" were uploaded again with a new stamp and new payload, the mods under "vanished"
were taken off the server. TARGET must then hold a copy of the server folder: its
Modlist_Server.txt and the changed <n>.inf are rewritten and the vanished mods' files deleted.
"""

import datetime
import json
import os
import sys
import zipfile
from pathlib import Path

from preview_pictures import preview_picture

DEMO = Path(__file__).resolve().parent
SERVER = DEMO / "server" / "Brelan4" / "Varnok"
STAMP_FORMAT = "%d-%m-%Y %H:%M:%S"
OPTION_LINES = 11001  # a definition as the option editor writes it
FLAG_ONLY_LINES = 10601  # a definition that holds only the XVM flag
XVM_FLAG_LINE = 10555
XVM_FLAGS = ("", "OPEN_XVM", "NOT_XVM_COMP")


def read_lines(path):
    return path.read_bytes().decode("cp1252").split("\r\n")[:-1]


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def payload_path(number, path, version):
    parts = path.split("/")
    xvm = parts[:2] in (["res_mods", "mods"], ["res_mods", "configs"])
    if len(parts) < 3 or parts[0] not in ("mods", "res_mods") or (parts[1] != "{version}" and not xvm) \
            or any(part in ("", ".", "..") or "\\" in part for part in parts):
        sys.exit(f"catalogue.json, mod {number}: {path!r} is not mods/{{version}}/... or res_mods/{{version}}/... "
                 "(or XVM's res_mods/mods/... and res_mods/configs/...)")
    if not xvm:
        parts[1] = version
    return "\\".join(parts)


def option_target(number, path):
    """A target of a modification as a publisher types it: relative to the mod's folder, backslashes."""
    parts = path.split("/")
    if parts[0] not in ("mods", "res_mods") or any(part in ("", ".", "..") or "\\" in part or ":" in part
                                                   for part in parts):
        sys.exit(f"options.json, mod {number}: {path!r} is not mods/... or res_mods/...")
    return "\\".join(parts)


def block_start(option, alternative):
    return 1 + 520 * (option - 1) + 52 * (alternative - 1)


def option_definition(number, description):
    """The lines of mod number's <n>.opt3, its replacement files (archive entry, content) and the
    (option, alternative) pairs that have a picture."""
    options = description.get("options", [])
    flag = description.get("xvm", "")
    if flag not in XVM_FLAGS or not 0 <= len(options) <= 20 or set(description) - {"options", "xvm"}:
        sys.exit(f"options.json, mod {number}: expected up to 20 options and an XVM flag from {XVM_FLAGS}")
    lines = [""] * (OPTION_LINES if options else FLAG_ONLY_LINES)
    lines[0] = "ENABLED" if options else ""
    lines[XVM_FLAG_LINE] = flag
    replacements, pictures = [], []
    for o, option in enumerate(options, start=1):
        alternatives = option["alternatives"]
        if not 1 <= len(alternatives) <= 10:
            sys.exit(f"options.json, mod {number}, option {o}: 1 to 10 alternatives")
        for k, alternative in enumerate(alternatives, start=1):
            start = block_start(o, k)
            lines[start:start + 3] = [option["title"], "1", alternative["name"]]
            modifications = alternative.get("modifications", [])
            if len(modifications) > 7:
                sys.exit(f"options.json, mod {number}, option {o}, alternative {k}: at most 7 modifications")
            for m, modification in enumerate(modifications, start=1):
                first = start + 3 + 4 * (m - 1)
                if "replace_line" in modification:
                    lines[first:first + 4] = ["1", modification["text"],
                                              option_target(number, modification["replace_line"]),
                                              str(int(modification["number"]))]
                elif "replace_file" in modification:
                    folder, name = f"BreConfig\\F2R\\{o}\\{k}\\{m}", modification["name"]
                    if name in ("", ".", "..") or any(c in name for c in "\\/:"):
                        sys.exit(f"options.json, mod {number}: {name!r} is no file name")
                    lines[first:first + 4] = ["2", f"\\{folder}\\{name}",
                                              option_target(number, modification["replace_file"]), ""]
                    replacements.append((f"Files\\{number}\\{folder}\\{name}", crlf(modification["lines"])))
                else:
                    sys.exit(f"options.json, mod {number}: a modification is replace_line or replace_file")
            lines[start + 31] = str(int(option.get("preselected", 0))) if k == 1 else "0"
            if alternative.get("picture"):
                pictures.append((o, k))
    return lines, replacements, pictures


def upload_time(number, stamp):
    try:
        return datetime.datetime.strptime(stamp, STAMP_FORMAT).timetuple()[:6]
    except ValueError:
        sys.exit(f"Modlist_Server.txt, mod {number}: the upload stamp {stamp!r} is not day-month-year h:m:s")


def archive_entries(number, files, version, stamp, info_file):
    """The entries of mod number's archive and their time, checked against the catalogue."""
    when = upload_time(number, stamp)
    info_lines = info_file.decode("cp1252").split("\r\n")[:-1]
    if len(info_lines) != 5 or info_lines[4] != stamp:
        sys.exit(f"{number}.inf: expected 5 lines ending with the catalogue's upload stamp {stamp!r}")
    installed = [payload_path(number, path, version) for path in files]
    entries = [(f"Files\\{number}\\{name}", crlf(lines)) for name, lines in zip(installed, files.values())]
    entries += [(f"INF_INFO\\{number}.inf", info_file), (f"INF_FILES\\{number}.inf", crlf(installed))]
    return entries, when


def write_atomically(path, write):
    """Writes beside path and renames, so a file is either complete or absent."""
    partial = path.with_name(f".{path.name}.part")
    try:
        write(partial)
        os.replace(partial, path)
    finally:
        partial.unlink(missing_ok=True)


def write_archive(path, entries, when):
    def write(partial):
        with zipfile.ZipFile(partial, "w") as archive:
            for name, data in entries:
                info = zipfile.ZipInfo(name, date_time=when)
                info.create_system = 0  # MS-DOS attributes, as written on Windows
                info.external_attr = 0x20  # "archive"
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data)
    write_atomically(path, write)


def race_entries(files, game_version, race_version):
    """The entries of race.zip: the race package's res_mods and its version.txt."""
    if not race_version:
        sys.exit("Setting_Server.txt: line 31 (race mod version) is empty")
    entries = [("res_mods\\version.txt", crlf([race_version]))]
    for path, lines in files.items():
        parts = path.split("/")
        if len(parts) < 3 or parts[0] != "res_mods" or any(part in ("", ".", "..") or "\\" in part for part in parts):
            sys.exit(f"catalogue.json, race: {path!r} is not res_mods/...")
        entries.append(("\\".join(parts).replace("{version}", game_version), crlf(lines)))
    return entries


def server_replay():
    """A stand-in for a replay: the magic number and a JSON block, as replays begin."""
    block = json.dumps({"mapName": "01_karelia", "playerName": "VarnokDemo", "playerVehicle": "ussr-R04_T-34",
                        "dateTime": "01.02.2024 20:00:00"}).encode()
    return b"\x12\x32\x34\x11" + (1).to_bytes(4, "little") + len(block).to_bytes(4, "little") + block


def apply_changes(records, catalogue, infos):
    """The catalogue after the operator's changes of changed.json; returns the changed and the vanished mods."""
    changes = json.loads((DEMO / "changed.json").read_text(encoding="utf-8"))
    for number, change in changes["changed"].items():
        if number not in records:
            sys.exit(f"changed.json: mod {number} is not in the catalogue")
        records[number][3] = change["stamp"]
        catalogue[number] = change["files"]
        info_lines = infos[number].decode("cp1252").split("\r\n")[:-1]
        infos[number] = crlf(info_lines[:4] + [change["stamp"]])
    vanished = changes["vanished"]
    for number in vanished:
        if number not in records or not number.isdigit():
            sys.exit(f"changed.json: mod {number!r} is not in the catalogue")
        del records[number], catalogue[number], infos[number]
    return list(changes["changed"]), vanished


XVM_RECORDS_PER_PAGE = 20


def xvm_record(setting):
    """The 34 lines of one XVM setting ("FAKE" for an empty slot)."""
    if setting == "FAKE":
        return ["FAKE"] + [""] * 29 + [f"RESERVE {r}" for r in range(7, 11)]
    alternatives = setting["alternatives"] + [["", ""]] * (10 - len(setting["alternatives"]))
    second = setting.get("second", ["", "", ""])
    lines = [setting["caption"], "Radiogroup", setting["target"], setting["search"]]
    for name, line in alternatives:
        lines += [name, line]
    return lines + ["default", *setting["pictures"], *second] + [f"RESERVE {r}" for r in range(7, 11)]


def xvm_catalogue():
    """The XVM catalogue files of the set Default and the pictures its settings name."""
    description = json.loads((DEMO / "xvm.json").read_text(encoding="utf-8"))
    if len(description["categories"]) != 36:
        sys.exit("xvm.json: the categories are 36 lines")
    files = {"xvmcatDefault.txt": description["categories"]}
    pictures = {}
    for page, settings in description["pages"].items():
        if not 1 <= int(page) <= 9 or len(settings) > XVM_RECORDS_PER_PAGE:
            sys.exit(f"xvm.json: page {page} must be 1 to 9 and hold up to 20 settings")
        lines = []
        for setting in settings + ["FAKE"] * (XVM_RECORDS_PER_PAGE - len(settings)):
            lines += xvm_record(setting)
            for index, name in enumerate(setting["pictures"] if setting != "FAKE" else []):
                if name:
                    pictures[name] = preview_picture(name[3:-5], index)
        files[f"xvmsettings{'' if page == '1' else page}Default.txt"] = lines
    return files, pictures


def preset_files(definitions, records):
    """The server files of the presets: file name -> lines."""
    description = json.loads((DEMO / "presets.json").read_text(encoding="utf-8"))
    files = {"eap.eap": []}
    for preset in description["presets"]:
        name = preset["name"]
        if not name or name.isdigit() or any(c in name for c in "\\/:") or name in (".", ".."):
            sys.exit(f"presets.json: {name!r} is no preset name")
        if set(preset["mods"]) - records.keys():
            sys.exit(f"presets.json, {name}: mods {sorted(set(preset['mods']) - records.keys())} are not listed")
        files["eap.eap"].append(name)
        files[f"{name}.eal"] = preset["mods"]
        files[f"{name}.des"] = preset["description"]
        for number, chosen in preset.get("choices", {}).items():
            if number not in definitions or number not in preset["mods"]:
                sys.exit(f"presets.json, {name}: mod {number} is not in the preset or has no options")
            lines = list(definitions[number][0])
            for option, alternative in chosen.items():
                lines[block_start(int(option), 1) + 31] = str(int(alternative))
            files[f"{number}{name}.opt3"] = lines
        if "xvm" in preset:
            positions = ["-1"] * 180
            for setting, position in preset["xvm"].items():
                positions[int(setting) - 1] = str(int(position))
            files[f"{name}.xvm"] = positions
    return files


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--changed"]):
        sys.exit(f"usage: {sys.argv[0]} TARGET [--changed]")
    target = Path(sys.argv[1])
    changed = sys.argv[2:] == ["--changed"]

    settings = read_lines(SERVER / "Setting_Server.txt")
    version, race_version = settings[3], settings[31]
    records = {}
    for line in read_lines(SERVER / "Modlist_Server.txt"):
        fields = line.split(",")
        if len(fields) != 5:
            sys.exit(f"Modlist_Server.txt: {line!r} is no mod record")
        records[fields[1]] = fields
    catalogue = json.loads((DEMO / "catalogue.json").read_text(encoding="utf-8"))
    race = race_entries(catalogue.pop("race", {}), version, race_version)
    if catalogue.keys() != records.keys():
        sys.exit(f"catalogue.json describes mods {sorted(catalogue, key=int)}, "
                 f"Modlist_Server.txt lists {sorted(records, key=int)}")
    infos = {number: (SERVER / f"{number}.inf").read_bytes() for number in records}
    option_descriptions = json.loads((DEMO / "options.json").read_text(encoding="utf-8"))
    if set(option_descriptions) - records.keys():
        sys.exit(f"options.json describes mods {sorted(set(option_descriptions) - records.keys(), key=int)}, "
                 "which Modlist_Server.txt does not list")
    reuploaded, vanished = apply_changes(records, catalogue, infos) if changed else ([], [])
    # Everything is checked before the first file is written.
    archives = {number: archive_entries(number, files, version, records[number][3], infos[number])
                for number, files in catalogue.items()}
    definitions = {number: option_definition(number, description)
                   for number, description in option_descriptions.items() if number in catalogue}
    for number, (lines, replacements, _) in definitions.items():
        archives[number][0].extend([(f"Files\\{number}.opt3", crlf(lines))] + replacements)

    target.mkdir(parents=True, exist_ok=True)
    for number, (entries, when) in archives.items():
        write_archive(target / f"{number}.zip", entries, when)
    pictures = {f"{number}-{index}.jpg": preview_picture(number, index)
                for number in records for index in range(3 if int(number) % 2 == 0 else 2)}
    for number, (lines, _, option_pictures) in definitions.items():
        pictures.update({f"{number}-OPT{o}{k}.jpg": preview_picture(f"{o}{k}", min(k - 1, 2))
                         for o, k in option_pictures})
        write_atomically(target / f"{number}.opt3", lambda partial: partial.write_bytes(crlf(lines)))
    xvm_files, xvm_pictures = xvm_catalogue()
    pictures.update(xvm_pictures)
    for name, lines in xvm_files.items():
        write_atomically(target / name, lambda partial: partial.write_bytes(crlf(lines)))
    presets = preset_files(definitions, records)
    for name, lines in presets.items():
        write_atomically(target / name, lambda partial: partial.write_bytes(crlf(lines)))
    for name, picture in pictures.items():
        write_atomically(target / name, lambda partial: partial.write_bytes(picture))
    first_upload = min(upload_time(number, fields[3]) for number, fields in records.items())
    write_archive(target / "MAP.zip", [(f"IMG\\{number}-0.jpg", pictures[f"{number}-0.jpg"]) for number in records],
                  first_upload)
    (target / "race").mkdir(exist_ok=True)
    write_archive(target / "race" / "race.zip", race, first_upload)
    write_atomically(target / "server.wotreplay", lambda partial: partial.write_bytes(server_replay()))
    if changed:
        write_atomically(target / "Modlist_Server.txt",
                         lambda partial: partial.write_bytes(crlf(",".join(fields) for fields in records.values())))
        for number in reuploaded:
            write_atomically(target / f"{number}.inf", lambda partial: partial.write_bytes(infos[number]))
        for number in vanished:
            for name in (f"{number}.zip", f"{number}.inf", f"{number}.inc", f"{number}.opt3", f"{number}Info.txt"):
                (target / name).unlink(missing_ok=True)
    print(f"{len(archives)} mod archives, {len(definitions)} option definitions, {len(xvm_files)} XVM catalogue "
          f"files, {len(presets['eap.eap'])} presets, {len(pictures)} pictures, MAP.zip, race/race.zip and "
          f"server.wotreplay written to {target}"
          + (f"; mods {', '.join(reuploaded)} uploaded again, {', '.join(vanished)} removed" if changed else ""))


if __name__ == "__main__":
    main()
