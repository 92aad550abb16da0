"""Reads an animated PNG with Pillow, a standard decoder, and prints what it found as one JSON
object: the size, the frame count, and per frame its delay in milliseconds, its dispose and
blend operations and the CRC-32 and Adler-32 of the composited frame as 8-bit RGB (the
checksums the tests compute for the frames they expect).

usage: read_apng.py FILE.png
"""
import json
import sys
import zlib

from PIL import Image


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
