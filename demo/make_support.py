"""Adds the demo's support material to a server folder built by make_catalogue.py.

    /usr/bin/python3 demo/make_support.py TARGET ICONS

TARGET (the server's ServerRoot) gets one support ticket, "Demo-Player-1", as a player's bug
report leaves it: its name appended to pythoncat.txt, the report Demo-Player-1.log, a screenshot
Demo-Player-1.bmp and the player's state Demo-Player-1.zip (MyConfig with fakeadminlist.fal and
the player's choices for mod 17, INF_ACTIVE, NewXVMconfig, UserFiles). The choices are those of
the preset "2) XVM and crosshair" (17 in red), so make_catalogue.py runs first. TARGET also gets
the install statistics Statcomplete.txt. ICONS gets the 30 tank icons of the icon preview.
"""

import io
import struct
import sys
import zipfile
import zlib
from pathlib import Path

TICKET = "Demo-Player-1"
ICONS = [
    "germany-G25_PzII_Luchs", "germany-G27_VK3001P", "germany-G58_VK4502P", "germany-G44_JagdTiger",
    "germany-G95_Pz_Sfl_IVb", "germany-G77_PzIV_Schmalturm",
    "usa-A03_M3_Stuart", "usa-A07_T20", "usa-A11_T29", "usa-A14_T30", "usa-A18_M41", "usa-A101_M56",
    "france-F50_FCM36_20t", "france-F44_Somua_S35", "france-F10_AMX_50B", "france-F34_ARL_V39",
    "france-F21_Lorraine39_L_AM", "france-F65_FCM_50t",
    "ussr-R109_T54S", "ussr-R20_T-44", "ussr-R72_T150", "ussr-R53_Object_704", "ussr-R51_Object_212",
    "ussr-R95_Object_907",
    "uk-GB03_Cruiser_Mk_I", "uk-GB06_Vickers_Medium_Mk_III", "uk-GB08_Churchill_I", "uk-GB45_Achilles_IIC",
    "uk-GB29_Crusader_5inch", "uk-GB48_FV215b_183",
]
NATION_COLOURS = [(200, 200, 200), (90, 140, 220), (70, 170, 200), (210, 60, 60), (220, 190, 70)]


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


def utf16(lines):
    return b"\xff\xfe" + crlf(lines).encode("utf-16-le")


def png(width, height, colour):
    rows = b"".join(b"\x00" + bytes(colour) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def bmp(width, height):
    row = b"".join(bytes((40 + x % 200, 80, 160)) for x in range(width))
    row += b"\x00" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} TARGET ICONS")
    target, icons = Path(sys.argv[1]), Path(sys.argv[2])

    tickets = target / "pythoncat.txt"
    lines = tickets.read_bytes()[2:].decode("utf-16-le").splitlines()
    if TICKET not in lines:
        tickets.write_bytes(utf16(lines + [TICKET]))
    (target / f"{TICKET}.log").write_bytes(utf16([
        "Varnok bug report", "Problem CAT:", "Crash / Game does not start",
        "Upload Text FROM THE USER:", "The game closes right after the garage loads.",
        "It started after I chose the red crosshair.", "",
        "THEORETICAL INSTALLED MODS (INF_ACTIVE):", "2", "17",
    ]))
    (target / f"{TICKET}.bmp").write_bytes(bmp(320, 200))
    choices = (target / "172) XVM and crosshair.opt3").read_bytes()
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("MyConfig/fakeadminlist.fal", utf16(["2", "17"]))
        z.writestr("MyConfig/17.opt3", choices)
        z.writestr("INF_ACTIVE/2.inf", "")
        z.writestr("INF_ACTIVE/17.inf", "")
        z.writestr("NewXVMconfig/", "")
        z.writestr("UserFiles/python.log", crlf(["INFO: demo python.log of the player"]))
    (target / f"{TICKET}.zip").write_bytes(archive.getvalue())

    installs = ["2"] * 14 + ["4"] * 9 + ["15"] * 9 + ["17"] * 5 + ["18"] * 3 + ["11"]
    (target / "Statcomplete.txt").write_bytes(crlf(installs).encode("ascii"))

    icons.mkdir(parents=True, exist_ok=True)
    for index, name in enumerate(ICONS):
        (icons / f"{name}.png").write_bytes(png(60 + index % 6 * 3, 20, NATION_COLOURS[index // 6]))


if __name__ == "__main__":
    main()
