# Install rules and the .deb package. Included from the top CMakeLists.txt;
# everything here needs the executable, so it does nothing without the UI.
if(NOT BURB_UI OR NOT TARGET burblet)
  return()
endif()

include(GNUInstallDirs)

set(burb_data_dir ${PROJECT_SOURCE_DIR}/data)
set(burb_appstream_id io.github.burblet.Burblet)

install(TARGETS burblet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS burblet_kwa LIBRARY DESTINATION ${BURB_KWA_INSTALL_DIR})
install(FILES ${burb_data_dir}/burblet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${burb_data_dir}/${burb_appstream_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Menus and docks pick the closest size, so the mascot is rendered at the
# usual theme sizes rather than scaled from one bitmap.
set(BURB_ICON_SIZES 16 24 32 48 64 128 256 512)
set(burb_icon_svg ${PROJECT_SOURCE_DIR}/resources/BurbIcon.svg)
set(burb_icon_pngs)
foreach(size ${BURB_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/burblet.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
    # The renderer is a Qt GUI program; offscreen needs no display. Its leaks
    # at exit in a sanitizer build must not fail the build.
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:burb_svg2png> ${burb_icon_svg} ${png} ${size}
    DEPENDS burb_svg2png ${burb_icon_svg}
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
  list(APPEND burb_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(burblet_icons ALL DEPENDS ${burb_icon_pngs})
install(FILES ${burb_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME burblet.svg)

# cpack -G DEB from the build folder.
set(BURB_DEB_MAINTAINER "Burblet maintainers <maintainers@burblet.invalid>"
  CACHE STRING "Maintainer field of the .deb package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME burblet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Burblet")
set(CPACK_PACKAGE_CONTACT ${BURB_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Downloads YouTube videos at the best quality and does not give up")
# Debian shows the long description as it is, so it is wrapped here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Burblet downloads one YouTube video at a time, at the best quality there\n"
  "is, by driving yt-dlp; ffmpeg merges the video and audio into one file.\n"
  "A failed attempt is tried again, a stopped download continues from its\n"
  "partial files, and the job list is kept between runs. The window is in\n"
  "Russian.")
# A sanitizer build keeps its symbols so that its reports name functions.
if(NOT BURB_SANITIZE)
  set(CPACK_STRIP_FILES ON)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BURB_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The platform plugins, the muxer and the signature checker of the yt-dlp
# update are loaded or run, never linked, so no library scan finds them.
# Qt's Russian dialogs come from qt6-translations-l10n.
set(burb_deb_depends "qt6-qpa-plugins, qt6-translations-l10n, ffmpeg, gpgv")
find_program(BURB_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(BURB_DPKG_SHLIBDEPS)
  # Exact library packages and versions, read from the executable itself.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(PREPEND burb_deb_depends
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6multimedia6 (>= 6.4), libqt6svg6 (>= 6.4), libqt6dbus6 (>= 6.4), ")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${burb_deb_depends})
# Without the Wayland plugin a Wayland-only session cannot show the window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "yt-dlp, qt6-wayland")
# Keep build trees, the tools folder and Git out of a source package.
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/" "/[.]tools/")
include(CPack)
