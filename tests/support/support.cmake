# The helpers run the real zolvek-mkdb of this build to write test databases.
if(TARGET zolvek-mkdb)
  target_compile_definitions(zolvektestsupport PUBLIC ZOLVEK_MKDB_PROGRAM="$<TARGET_FILE:zolvek-mkdb>")
  add_dependencies(zolvektestsupport zolvek-mkdb)
else()
  target_compile_definitions(zolvektestsupport PUBLIC ZOLVEK_MKDB_PROGRAM="zolvek-mkdb-not-built")
endif()
target_compile_definitions(zolvektestsupport PRIVATE ZOLVEK_SHARED_TESTDATA_DEFAULT="${ZOLVEK_SHARED_TESTDATA}")
