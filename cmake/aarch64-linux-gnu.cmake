# Cross build for arm64 (64-bit ARM boards) with Debian's multiarch packages: the compiler of
# crossbuild-essential-arm64 and the :arm64 -dev packages beside the build machine's own tools
# (moc and rcc of qt6-base-dev-tools run on the build machine). Programs of the build (the
# tests, and the helpers they start) run under qemu-user where it is installed.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The package's architecture: cpack would otherwise ask the build machine's dpkg (amd64).
set(ZOLVEK_DEB_ARCHITECTURE arm64)
# pkg-config of the build machine, reading the arm64 libraries' .pc files (as the
# aarch64-linux-gnu-pkg-config wrapper would, which not every tree has).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
find_program(ZOLVEK_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(ZOLVEK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOLVEK_QEMU_AARCH64})
endif()
