"""Reads an animated PNG with Pillow, a standard decoder, and prints what it found as one JSON
object: the size, the frame count, and per frame its delay in milliseconds, its dispose and
blend operations and the CRC-32 and Adler-32 of the composited frame as 8-bit RGB (the
checksums the tests compute for the frames they expect).

usage: read_apng.py FILE.png

Imported, `timeline(path)` gives an APNG's size and the start of every frame in milliseconds,
the show's timeline as the tests compare videos and pages with it.
"""
import json
import sys
import zlib

from PIL import Image


def timeline(path):
    """(width, height), each frame's start in ms, and the whole length in ms."""
    with Image.open(path) as image:
        starts = []
        total = 0
        for index in range(image.n_frames):
            image.seek(index)
            starts.append(total)
            total += image.info["duration"]
        return image.size, starts, total


def main():
    image = Image.open(sys.argv[1])
    image.load()
    result = {
        "format": image.format,
        "width": image.width,
        "height": image.height,
        "animated": bool(getattr(image, "is_animated", False)),
        "n_frames": getattr(image, "n_frames", 1),
        "loop": image.info.get("loop"),
        "frames": [],
    }
    for index in range(result["n_frames"]):
        image.seek(index)
        rgb = image.convert("RGB").tobytes()
        result["frames"].append({
            "duration": image.info.get("duration"),
            "disposal": image.info.get("disposal"),
            "blend": image.info.get("blend"),
            "crc": zlib.crc32(rgb),
            "adler": zlib.adler32(rgb),
        })
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
