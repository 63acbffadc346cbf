# `cpack -G DEB` in the build folder: a Debian package of what cmake/install.cmake installs.
set(CPACK_PACKAGE_NAME "garage-drive")
set(CPACK_PACKAGE_VENDOR "The Garage Drive developers")
set(CPACK_PACKAGE_CONTACT "The Garage Drive developers <developers@garagedrive.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D car game: buy, paint and tune cars, then drive them")
set(CPACK_PACKAGE_DESCRIPTION
    "A single-player 3D car game: a garage of thirteen cars to buy, paint and tune, and an open map to drive them through.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Symbols stay in the build folder; players need none of them.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# dpkg-shlibdeps (dpkg-dev, part of build-essential) names the exact SDL2, SDL2_ttf, libepoxy,
# Bullet and SQLite packages the binary links; the font is opened by path, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Mesa's drivers give the GL 3.3 context where the machine has no vendor driver of its own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")

include(CPack)
