# The profile routines, the text code pages and guarded file reading: no widgets, Qt Core only.
add_library(zolvekprofile STATIC
  ${CMAKE_CURRENT_LIST_DIR}/codepage.h
  ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codepage1254.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codepageutf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codepagefile.h
  ${CMAKE_CURRENT_LIST_DIR}/codepagefile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regularfile.h
  ${CMAKE_CURRENT_LIST_DIR}/regularfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile.h
  ${CMAKE_CURRENT_LIST_DIR}/profileformat.h
  ${CMAKE_CURRENT_LIST_DIR}/profileformat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profileread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profilewrite.cpp
)
target_include_directories(zolvekprofile PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zolvekprofile PUBLIC Qt6::Core)
