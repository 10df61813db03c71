#!/usr/bin/env python3
"""Builds the demo server's skin tree SKINS and the skin incompatibility list MCL.mcl.

Three countries with a few tanks and skins, each skin a zip archive holding <Skin>.wotmod, its
description and up to three preview pictures in the tank's IMG folder; one skin has no
description, one has pictures but no archive (the manager logs that the server lacks it). The
collection "Desert Pack" bundles skins of three tanks. MCL.mcl names Compact Damage Panel (7):
with it installed the skin manager refuses skins, and with skins installed the mod is refused.
UserSkins holds two players' proposals waiting for review, one of them for a tank the tree does
not have yet.

usage: make_skins.py TARGET [--skins-off]   (--skins-off: no Country.txt, skins switched off)
"""

import io
import sys
import zipfile
from pathlib import Path

from preview_pictures import preview_picture

# country -> type -> tank -> skins (name, author, web address)
TREE = {
    "Germany": {
        "Heavy": {"Tiger I": [("Desert Tiger", "Hans", "https://example.org/hans"),
                              ("Winter Tiger", "Greta", "")],
                  "Maus": [("Mossy Maus", "Klaus", "https://example.org/klaus")]},
        "Medium": {"Panther": [("Desert Panther", "Hans", "https://example.org/hans"),
                               ("Night Panther", None, None)]},
    },
    "Soviet": {
        "Heavy": {"IS-7": [("Red Star", "Olga", "")]},
        "Tank Destroyer": {"SU-100": [("Birch Camo", "Ivan", "https://example.org/ivan")]},
    },
    "USA": {
        "Medium": {"Sherman": [("Desert Sherman", "Joe", "https://example.org/joe"),
                               ("Missing Archive", "Joe", "https://example.org/joe")]},
        "Light": {"Chaffee": [("Tiger Stripes", "Ann", "")]},
    },
}
NO_ARCHIVE = {"Missing Archive"}
COLLECTION = ("Desert Pack", ["Germany/Heavy/Tiger I/Desert Tiger", "Germany/Medium/Panther/Desert Panther",
                              "USA/Medium/Sherman/Desert Sherman"])
INCOMPATIBLE_MODS = ["7"]
# proposal file -> its description (country, type, tank, file, name, author (uploader), address)
PROPOSALS = {
    "Sand_Tiger.wotmod": ["Germany", "Heavy", "Tiger I", "Sand_Tiger.wotmod", "Sand Tiger",
                          "Hans (Uploader: sandman)", "https://example.org/hans"],
    "Jungle_E100.wotmod": ["Germany", "Heavy", "E 100", "Jungle_E100.wotmod", "Jungle camo for the E 100",
                           " (Uploader: greenfan)", ""],
}


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    partial = path.with_name(path.name + ".part")
    partial.write_bytes(data)
    partial.replace(path)


def skin_archive(skin, seed):
    payload = io.BytesIO()
    with zipfile.ZipFile(payload, "w", zipfile.ZIP_DEFLATED) as archive:
        # A .wotmod is itself a zip; a small placeholder stands in for the game's package.
        archive.writestr(f"{skin}.wotmod", f"demo skin {skin} {seed}\n" * 200)
    return payload.getvalue()


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--skins-off"]):
        sys.exit(f"usage: {sys.argv[0]} TARGET [--skins-off]")
    target = Path(sys.argv[1])
    skins = target / "SKINS"
    picture = 10
    for country, types in TREE.items():
        for tank_type, tanks in types.items():
            for tank, entries in tanks.items():
                folder = skins / country / tank_type / tank
                for skin, author, address in entries:
                    picture += 1
                    if skin not in NO_ARCHIVE:
                        write(folder / f"{skin}.zip", skin_archive(skin, picture))
                    if author is not None:
                        write(folder / "IMG" / f"{skin}.zip.txt", crlf([author, address]))
                    for index in range(1 + picture % 3):
                        write(folder / "IMG" / f"{skin}.zip-{index + 1}.jpg", preview_picture(str(picture), index))
    name, entries = COLLECTION
    write(skins / "Collection" / "Collections.skin", crlf([name]))
    write(skins / "Collection" / f"{name}.sklst", crlf(entries))
    for index in range(2):
        write(skins / "Collection" / "IMG" / f"{name}{index + 1}.jpg", preview_picture("99", index))
    country_list = skins / "Country.txt"
    if sys.argv[2:] == ["--skins-off"]:
        country_list.unlink(missing_ok=True)
    else:
        write(country_list, crlf(list(TREE) + ["Collection"]))
    write(target / "MCL.mcl", crlf(INCOMPATIBLE_MODS))
    waiting = target / "UserSkins"
    for index, (file, description) in enumerate(PROPOSALS.items()):
        write(waiting / file, f"demo proposal {file}\n".encode() * 200)
        write(waiting / f"{file}.txt", crlf(description))
        for picture in range(2 - index):
            write(waiting / f"{file}-{picture + 1}.jpg", preview_picture(str(70 + index), picture))
    write(waiting / "UseruploadLS.txt", crlf(list(PROPOSALS)))


if __name__ == "__main__":
    main()
