# What `cmake --install` puts into a prefix: the game, its desktop entry, icons and AppStream
# metainfo, laid out as a freedesktop menu and software centres look for them. The game reads
# nothing from the install tree at run time (its models, pictures, sounds and shaders are built in
# code, the font is the system's DejaVu Sans), so the prefix can be anywhere.
include(GNUInstallDirs)

set(GD_APP_ID "org.garagedrive.GarageDrive" CACHE STRING "The reverse-DNS id of the desktop entry, icon and metainfo")
set(GD_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(GD_ICON_SIZES 64 128 256)

install(TARGETS garage-drive RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${GD_PACKAGING_DIR}/${GD_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# The release version comes from project(), so the metainfo never falls behind the binary.
configure_file("${GD_PACKAGING_DIR}/${GD_APP_ID}.metainfo.xml" "${PROJECT_BINARY_DIR}/${GD_APP_ID}.metainfo.xml"
               @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/${GD_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

foreach(size IN LISTS GD_ICON_SIZES)
  install(FILES "${GD_PACKAGING_DIR}/icons/${GD_APP_ID}-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${GD_APP_ID}.png")
endforeach()
install(FILES "${GD_PACKAGING_DIR}/icons/${GD_APP_ID}.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
