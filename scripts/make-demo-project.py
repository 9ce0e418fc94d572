#!/usr/bin/python3
"""Writes the demonstration concert resources/projects/Demo Playlist.qplst:
a ZIP (deflate) holding "Demo Playlist.qplst/Playlist/" with the concert
file "plugin.concert.xml" and one playlist of the demo's factory presets,
each preset in a folder of its own, as the playlists keep them. Entries are
written in a fixed order with a fixed date, so the file is reproducible.
"""
import os
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRESETS = os.path.join(ROOT, "presets", "Solvane X3", "Factory")
TARGET = os.path.join(ROOT, "resources", "projects", "Demo Playlist.qplst")
PROJECT = "Demo Playlist.qplst/Playlist/"
DATE = (2026, 1, 1, 12, 0, 0)
# A concert carries one playlist: the set in the order it is played.
PLAYLISTS = [
    ("Demo Set", [("Essentials", "Velvet Keys"), ("Essentials", "Glass Pad"), ("Essentials", "Dusk Strings"),
                  ("Essentials", "Neon Lead"), ("Essentials", "Rubber Bass"), ("Essentials", "Crystal Pluck"),
                  ("Textures", "Frozen Choir")]),
]


def entry(archive, name, data=None):
    info = zipfile.ZipInfo(name, DATE)
    if data is None:
        info.external_attr = 0o40755 << 16
        archive.writestr(info, b"")
    else:
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o100644 << 16
        archive.writestr(info, data)


def main():
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    concert = ['<?xml version="1.0" encoding="utf-8"?>', "<rootnode>"]
    files = []
    number = 0
    for playlist, presets in PLAYLISTS:
        concert.append('  <playlist name="%s" notes="">' % playlist)
        for bank, name in presets:
            folder = "demo%06d" % number
            number += 1
            path = "%s/User/%s/%s" % (folder, bank, name)
            concert.append('    <preset name="%s" path="%s"/>' % (name, path))
            with open(os.path.join(PRESETS, bank, name), "rb") as source:
                files.append((PROJECT + playlist + "/" + path, source.read()))
        concert.append("  </playlist>")
    concert.append("</rootnode>")
    with zipfile.ZipFile(TARGET, "w") as archive:
        entry(archive, "Demo Playlist.qplst/")
        entry(archive, PROJECT)
        entry(archive, PROJECT + "plugin.concert.xml", ("\n".join(concert) + "\n").encode("utf-8"))
        made = set()
        for name, data in files:
            parts = name.split("/")
            for depth in range(3, len(parts)):
                folder = "/".join(parts[:depth]) + "/"
                if folder not in made:
                    made.add(folder)
                    entry(archive, folder)
            entry(archive, name, data)


if __name__ == "__main__":
    main()
