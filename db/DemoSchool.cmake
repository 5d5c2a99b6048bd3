add_library(velunda_demo_writer STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SchoolSchema.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoSchool.cpp
)
target_include_directories(velunda_demo_writer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velunda_demo_writer PUBLIC velunda_db Qt6::Core PkgConfig::SQLITE3)

# The demo school is generated once, at build time, and carried in the program: a first
# start copies it and moves its years instead of generating it.
add_executable(velunda-write-demo-template ${CMAKE_CURRENT_LIST_DIR}/write_demo_template.cpp)
target_link_libraries(velunda-write-demo-template PRIVATE velunda_demo_writer)
set(demo_template ${CMAKE_CURRENT_BINARY_DIR}/demo-template.sqlite)
add_custom_command(OUTPUT ${demo_template}
    COMMAND velunda-write-demo-template ${demo_template}
    DEPENDS velunda-write-demo-template
    COMMENT "Writing the demo school"
    VERBATIM)

add_library(velunda_demo STATIC ${CMAKE_CURRENT_LIST_DIR}/DemoSchoolTemplate.cpp)
target_link_libraries(velunda_demo PUBLIC velunda_demo_writer)
qt_add_resources(velunda_demo demo_template
    PREFIX /velunda
    BASE ${CMAKE_CURRENT_BINARY_DIR}
    FILES ${demo_template}
    OPTIONS --no-compress)
