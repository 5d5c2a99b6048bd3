# The export dialog and the CSV writer.
add_library(velunda_export STATIC
    CsvWriter.cpp
    ExportProgressBar.cpp
    TfExport.cpp
    Utf8.cpp
    Windows1252.cpp)
target_include_directories(velunda_export PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velunda_export PUBLIC velunda_db velunda_atomicfile velunda_xls velunda_word
                      velunda_widgets Qt6::Widgets)
