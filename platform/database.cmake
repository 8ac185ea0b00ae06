# The database access layer over the Jet reader. Its public headers name no jet/ header, so
# jet/ stays off the include path of its users (jet/database.h and database.h would clash).
find_package(Threads REQUIRED)
add_library(zolvekdb STATIC
  database.h
  boundedwork.cpp boundedwork.h
  connectionstring.cpp connectionstring.h
  passwordsetting.cpp passwordsetting.h
  databaseconnection.cpp databaseconnectionstate.h
  databaseerror.cpp databaseerror.h
  databaserecordset.cpp
  databasevalue.cpp databasevalue.h
)
target_include_directories(zolvekdb PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zolvekdb PUBLIC Qt6::Core PRIVATE jet zolvekprofile Threads::Threads)
