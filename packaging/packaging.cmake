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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Self-service price checker for shops (Access files, PostgreSQL, MariaDB)")
set(CPACK_PACKAGE_DESCRIPTION "A full-screen kiosk window: a barcode scanner types a barcode and\n\
zolvek shows the product's name and price from the shop's product list, with an\n\
idle slideshow. It reads Access files (.mdb of Access 97 and 2000-2003, .accdb of\n\
Access 2007-2019, password-encrypted ones too) and PostgreSQL and MariaDB/MySQL\n\
servers. Includes zolvek-check, the installation check, and zolvek-mkdb, which\n\
makes the product database from a spreadsheet saved as CSV.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/zolvek)
# One package per release and architecture, as their dependencies differ (Debian 13 names its
# libraries ...t64): zolvek_0.1.0_debian12_amd64.deb. The release is the one this tree builds on;
# the architecture the compiler's (a cross build's target), not the build machine's.
set(zolvek_release unknown)
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release zolvek_os_id REGEX "^ID=")
  file(STRINGS /etc/os-release zolvek_os_version REGEX "^VERSION_ID=")
  string(REGEX REPLACE "^ID=\"?([^\"]*)\"?$" "\\1" zolvek_os_id "${zolvek_os_id}")
  string(REGEX REPLACE "^VERSION_ID=\"?([^\"]*)\"?$" "\\1" zolvek_os_version "${zolvek_os_version}")
  set(zolvek_release "${zolvek_os_id}${zolvek_os_version}")
endif()
# A cross toolchain file names its Debian architecture (ZOLVEK_DEB_ARCHITECTURE).
if(ZOLVEK_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZOLVEK_DEB_ARCHITECTURE})
else()
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(CPACK_DEBIAN_FILE_NAME
  "zolvek_${PROJECT_VERSION}_${zolvek_release}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without dpkg-shlibdeps cpack makes a package that names none of the libraries it needs.
find_program(ZOLVEK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT ZOLVEK_DPKG_SHLIBDEPS)
  message(WARNING "dpkg-shlibdeps is missing (package dpkg-dev): a package made here would not depend on its libraries")
endif()
# The programs go in stripped; their debug symbols in zolvek-dbgsym (a .ddeb beside the .deb),
# for a crash report from a shop. Needs a build with debug information (RelWithDebInfo).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The binutils of the compiler, which know a cross build's programs as the build machine's do not.
if(CMAKE_OBJCOPY AND CMAKE_READELF)
  set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
  set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
endif()
# What is only loaded at run time: Qt's Wayland platform, the fonts the window asks for, the kiosk
# compositor with Xwayland, the seat daemon that gives it the display, the Turkish locale, the
# tools of the maintainer scripts and wrappers, and wlr-randr, which turns the screen where cage
# has no -r (Debian 13).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, cage, xwayland, fonts-liberation, fonts-crosextra-carlito, \
fonts-dejavu-core, fonts-dejavu-extra, locales | locales-all, systemd, seatd, wlr-randr")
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
