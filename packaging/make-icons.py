#!/usr/bin/env python3
"""Rasterises the app icon into the hicolor theme's sizes, with the SDL2_image loader the game draws it with.

    make-icons.py SVG OUT_DIR NAME SIZE...   writes OUT_DIR/hicolor/SIZExSIZE/apps/NAME.png
"""

import ctypes
import ctypes.util
import os
import sys


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    svg, out_dir, name, sizes = sys.argv[1], sys.argv[2], sys.argv[3], [int(s) for s in sys.argv[4:]]
    sdl = ctypes.CDLL(ctypes.util.find_library("SDL2-2.0") or "libSDL2-2.0.so.0")
    img = ctypes.CDLL(ctypes.util.find_library("SDL2_image-2.0") or "libSDL2_image-2.0.so.0")
    sdl.SDL_RWFromFile.restype = ctypes.c_void_p
    sdl.SDL_RWFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    sdl.SDL_RWclose.argtypes = [ctypes.c_void_p]
    sdl.SDL_FreeSurface.argtypes = [ctypes.c_void_p]
    sdl.SDL_GetError.restype = ctypes.c_char_p
    img.IMG_LoadSizedSVG_RW.restype = ctypes.c_void_p
    img.IMG_LoadSizedSVG_RW.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    img.IMG_SavePNG.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    for size in sizes:
        folder = os.path.join(out_dir, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        rw = sdl.SDL_RWFromFile(svg.encode(), b"rb")
        if not rw:
            print(f"error: {svg}: {sdl.SDL_GetError().decode()}", file=sys.stderr)
            return 1
        surface = img.IMG_LoadSizedSVG_RW(rw, size, size)
        sdl.SDL_RWclose(rw)
        if not surface:
            print(f"error: {svg}: {sdl.SDL_GetError().decode()}", file=sys.stderr)
            return 1
        # Written beside, then renamed: an interrupted build never leaves a cut-off icon behind.
        target = os.path.join(folder, name + ".png")
        status = img.IMG_SavePNG(surface, (target + ".tmp").encode())
        sdl.SDL_FreeSurface(surface)
        if status != 0:
            print(f"error: {target}: {sdl.SDL_GetError().decode()}", file=sys.stderr)
            return 1
        os.replace(target + ".tmp", target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
