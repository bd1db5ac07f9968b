# The Debian package: both programs in /usr/bin, their manual pages, the
# desktop entry, the hicolor icons and the AppStream metadata, the
# copyright file and the changelog (packaging/), built with
# `cpack -G DEB` (scripts/package.sh). The dependencies are declared by hand, as the Debian 12 package names of
# what the programs load at run time: SDL2, FreeType and fontconfig, and
# the fonts the window system draws its text with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vestrola)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vestrola")
set(CPACK_PACKAGE_CONTACT "${VESTROLA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VESTROLA_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "makes a screen-sized copy of a BMP file")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pick a BMP file and a screen resolution; Vestrola writes
a copy of exactly that size, same bit depth and colour table, resampled
by nearest neighbour. A Windows 3.1 program at heart, with its own
16-bit Windows stand-in on SDL2. vestrola-convert runs the same engine
from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libfreetype6, libfontconfig1, fonts-liberation, fonts-wine")
# Only for characters the other faces lack (Japanese file names, say).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback")
set(CPACK_STRIP_FILES ON)
include(CPack)
