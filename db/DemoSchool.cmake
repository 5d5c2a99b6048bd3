add_library(velunda_demo STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SchoolSchema.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoSchool.cpp
)
target_include_directories(velunda_demo PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velunda_demo PUBLIC velunda_db Qt6::Core PkgConfig::SQLITE3)
