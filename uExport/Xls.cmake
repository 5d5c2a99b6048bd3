# The .xls export: a native BIFF8 workbook in an OLE2 compound file (libgsf).
pkg_check_modules(GSF REQUIRED IMPORTED_TARGET libgsf-1)

add_library(velunda_xls STATIC
    CompoundFile.cpp
    SendToExcel.cpp
    TypedNumber.cpp
    XlsWorkbookWriter.cpp)
target_include_directories(velunda_xls PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velunda_xls PUBLIC velunda_db velunda_atomicfile Qt6::Core PRIVATE PkgConfig::GSF)
