# The helpers run the real zolvek-mkdb of this build to write test databases.
target_compile_definitions(zolvektestsupport
  PUBLIC ZOLVEK_MKDB_PROGRAM="$<TARGET_FILE:zolvek-mkdb>"
  PRIVATE ZOLVEK_SHARED_TESTDATA_DEFAULT="${ZOLVEK_SHARED_TESTDATA}")
add_dependencies(zolvektestsupport zolvek-mkdb)
