# The Jet writer (Jet 4.0 and Jet 3): used by tools/zolvek-mkdb and the tests, never by the window.
target_sources(jet PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/writer.cpp ${CMAKE_CURRENT_LIST_DIR}/writer.h
  ${CMAKE_CURRENT_LIST_DIR}/writer_data_page.cpp ${CMAKE_CURRENT_LIST_DIR}/writer_data_page.h
  ${CMAKE_CURRENT_LIST_DIR}/writer_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/writer_index.cpp ${CMAKE_CURRENT_LIST_DIR}/writer_index.h
  ${CMAKE_CURRENT_LIST_DIR}/writer_long_value.cpp ${CMAKE_CURRENT_LIST_DIR}/writer_long_value.h
  ${CMAKE_CURRENT_LIST_DIR}/writer_page_file.h
  ${CMAKE_CURRENT_LIST_DIR}/writer_row.cpp ${CMAKE_CURRENT_LIST_DIR}/writer_row.h
  ${CMAKE_CURRENT_LIST_DIR}/writer_table_definition.cpp ${CMAKE_CURRENT_LIST_DIR}/writer_table_definition.h
  ${CMAKE_CURRENT_LIST_DIR}/writer_text.cpp ${CMAKE_CURRENT_LIST_DIR}/writer_text.h
  ${CMAKE_CURRENT_LIST_DIR}/writer_usage_map.cpp ${CMAKE_CURRENT_LIST_DIR}/writer_usage_map.h
)
# Jet 3 text is stored in a Windows code page.
target_link_libraries(jet PUBLIC zolvekcodepage)
