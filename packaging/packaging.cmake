# Installation: the program folder /opt/zolvek/ (the window, everything beside it, the check, the
# database maker for shops without sales software, the settings example, an empty slide folder) plus the kiosk's system files, and the Debian package.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/zolvek CACHE PATH "The program folder" FORCE)
endif()
set(ZOLVEK_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
# Installing (and cpack) takes the build as it stands instead of first building every target,
# benchmarks and all: build, then install.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The executables come from other folders; each is installed once it is part of the build.
foreach(program zolvek zolvek-check zolvek-jet zolvek-mkdb)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT program)
  endif()
endforeach()
install(PROGRAMS ${ZOLVEK_PACKAGING_DIR}/zolvek-kiosk ${ZOLVEK_PACKAGING_DIR}/zolvek-desktop
  DESTINATION . COMPONENT program)
install(FILES ${ZOLVEK_PACKAGING_DIR}/QEL.dll.example ${ZOLVEK_PACKAGING_DIR}/zolvek.desktop
  ${CMAKE_SOURCE_DIR}/README.md
  DESTINATION . COMPONENT program)
install(DIRECTORY DESTINATION slayt COMPONENT program)

# A cursor theme of one transparent 1x1 Xcursor image under every name Qt and cage ask for:
# the pointer stays invisible over the window without any change to the window.
foreach(shape default left_ptr top_left_arrow left_arrow arrow xterm ibeam text pointer hand1 hand2
    watch wait left_ptr_watch progress crosshair cross)
  install(FILES ${ZOLVEK_PACKAGING_DIR}/cursors/transparent DESTINATION cursors/default/cursors
    RENAME ${shape} COMPONENT program)
endforeach()

# System files (absolute paths: outside the program folder, as Debian expects them).
install(FILES ${ZOLVEK_PACKAGING_DIR}/zolvek.service DESTINATION /lib/systemd/system COMPONENT system)
install(FILES ${ZOLVEK_PACKAGING_DIR}/zolvek.sysusers DESTINATION /usr/lib/sysusers.d
  RENAME zolvek.conf COMPONENT system)
install(FILES ${ZOLVEK_PACKAGING_DIR}/zolvek.default DESTINATION /etc/default RENAME zolvek
  COMPONENT system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zolvek <zolvek@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Self-service price checker for shops (Jet 4.0 product database)")
set(CPACK_PACKAGE_DESCRIPTION "A full-screen kiosk window: a barcode scanner types a barcode and\n\
zolvek shows the product's name and price from the shop's Jet 4.0 .mdb database,\n\
with an idle slideshow. Includes zolvek-check, the installation check, and\n\
zolvek-mkdb, which makes the product database from a spreadsheet saved as CSV.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/zolvek)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What is only loaded at run time: Qt's Wayland platform, the fonts the window asks for, the kiosk
# compositor with Xwayland, the seat daemon that gives it the display, the Turkish locale, and the
# tools of the maintainer scripts and wrappers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, cage, xwayland, fonts-liberation, fonts-crosextra-carlito, \
fonts-dejavu-core, fonts-dejavu-extra, locales | locales-all, systemd, seatd")
# xset for the desktop autostart; mount.cifs for the sales PC's share in /etc/fstab.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "x11-xserver-utils, cifs-utils")
# ODBC drivers are loaded by the driver manager when ip=odbc: names them: SQL Server through
# FreeTDS, PostgreSQL and MariaDB.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tdsodbc, odbc-postgresql, odbc-mariadb")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${ZOLVEK_PACKAGING_DIR}/debian/preinst
  ${ZOLVEK_PACKAGING_DIR}/debian/postinst ${ZOLVEK_PACKAGING_DIR}/debian/prerm
  ${ZOLVEK_PACKAGING_DIR}/debian/postrm ${ZOLVEK_PACKAGING_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
