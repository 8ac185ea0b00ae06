# The helpers run the real zolvek-mkdb of this build to write test databases.
target_compile_definitions(zolvektestsupport
  PUBLIC ZOLVEK_MKDB_PROGRAM="$<TARGET_FILE:zolvek-mkdb>"
  PRIVATE ZOLVEK_SHARED_TESTDATA_DEFAULT="${ZOLVEK_SHARED_TESTDATA}")
add_dependencies(zolvektestsupport zolvek-mkdb)
# Private database servers for the look-up tests keep their data folders in the build tree.
target_compile_definitions(zolvektestsupport PRIVATE ZOLVEK_TEST_SERVER_ROOT="${CMAKE_BINARY_DIR}/test-servers")
# The slow share that tests mount with FUSE.
target_compile_definitions(zolvektestsupport PRIVATE ZOLVEK_SLOW_MOUNT_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/slowmount.py")
# The rogue server's TLS, with Qt's own TLS backend.
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(zolvektestsupport PUBLIC Qt6::Network)
# A cross build's programs, the helpers the tests start among them, run through its emulator.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  string(REPLACE ";" " " emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  target_compile_definitions(zolvektestsupport PUBLIC ZOLVEK_TEST_EMULATOR="${emulator}")
endif()
