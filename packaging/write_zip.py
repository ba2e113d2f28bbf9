"""Writes a zip of one folder the same way every time.

Usage: write_zip.py STAGE FOLDER ZIP

Stores STAGE/FOLDER and everything under it as FOLDER/... in ZIP: entries sorted by name, folders
as their own entries, every entry dated SOURCE_DATE_EPOCH (UTC), marked as made on MS-DOS with
plain file or folder attributes, deflated at level 9. Nothing of the build machine (owner,
permissions, file times, the order the file system lists) reaches the zip.
"""
import os
import sys
import time
import zipfile

DOS_DIRECTORY = 0x10
DOS_ARCHIVE = 0x20


def entry(name, when, is_dir):
    info = zipfile.ZipInfo(name, date_time=when)
    info.create_system = 0  # MS-DOS: external_attr holds DOS attributes only
    info.external_attr = DOS_DIRECTORY if is_dir else DOS_ARCHIVE
    info.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
    return info


def main():
    stage, folder, zip_path = sys.argv[1:4]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    # A zip time is a local date without zone; the UTC date of the epoch, at least 1980.
    when = time.gmtime(max(epoch, 315532800))[:6]

    names = []
    for directory, subdirectories, files in os.walk(os.path.join(stage, folder)):
        relative = os.path.relpath(directory, stage).replace(os.sep, "/")
        names.append((relative + "/", None))
        for file_name in files:
            names.append((relative + "/" + file_name, os.path.join(directory, file_name)))
    names.sort()

    temporary = zip_path + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name, path in names:
            if path is None:
                archive.writestr(entry(name, when, True), b"")
            else:
                with open(path, "rb") as source:
                    archive.writestr(entry(name, when, False), source.read(), compresslevel=9)
    os.replace(temporary, zip_path)


if __name__ == "__main__":
    main()
