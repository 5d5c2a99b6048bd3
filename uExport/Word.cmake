# The Word export: LibreOffice Writer driven over UNO from a module that the program
# loads on the first Word export. The API headers are generated at build time from the
# office's type libraries. Without the SDK no module is built and the Word export fails
# with a clear message; the rest of the program is unaffected either way.
set(VELUNDA_OFFICE_PROGRAM /usr/lib/libreoffice/program CACHE PATH "LibreOffice program folder")
set(VELUNDA_OFFICE_SDK /usr/lib/libreoffice/sdk CACHE PATH "LibreOffice SDK folder")
option(VELUNDA_REQUIRE_OFFICE "Stop the configuration when the LibreOffice SDK is missing" "$ENV{CI}")

find_program(VELUNDA_CPPUMAKER cppumaker PATHS ${VELUNDA_OFFICE_SDK}/bin NO_DEFAULT_PATH)
find_library(VELUNDA_UNO_CPPU uno_cppu PATHS ${VELUNDA_OFFICE_SDK}/lib NO_DEFAULT_PATH)
find_path(VELUNDA_UNO_INCLUDE cppuhelper/bootstrap.hxx
          PATHS /usr/include/libreoffice ${VELUNDA_OFFICE_SDK}/include NO_DEFAULT_PATH)

if(VELUNDA_CPPUMAKER AND VELUNDA_UNO_CPPU AND VELUNDA_UNO_INCLUDE
   AND EXISTS ${VELUNDA_OFFICE_PROGRAM}/types.rdb AND EXISTS ${VELUNDA_OFFICE_PROGRAM}/types/offapi.rdb)
  set(VELUNDA_HAVE_UNO ON)
else()
  set(VELUNDA_HAVE_UNO OFF)
  set(missing "LibreOffice SDK not found (Debian packages libreoffice-dev and libreoffice-writer): the Word \
module velunda_writer.so, its test word_export and the Word benchmark are not built, and the Word export \
tells the user that it is not available")
  if(VELUNDA_REQUIRE_OFFICE)
    message(FATAL_ERROR "${missing}. VELUNDA_REQUIRE_OFFICE is on (it is in CI).")
  endif()
  message(WARNING "${missing}.")
endif()

if(VELUNDA_HAVE_UNO)
  # Only the types the code names; cppumaker follows their dependencies.
  set(uno_types
      com.sun.star.uno.XComponentContext
      com.sun.star.uno.XWeak
      com.sun.star.uno.XAggregation
      com.sun.star.uno.DeploymentException
      com.sun.star.lang.XTypeProvider
      com.sun.star.lang.XComponent
      com.sun.star.lang.DisposedException
      com.sun.star.lang.XMultiServiceFactory
      com.sun.star.lang.XServiceInfo
      com.sun.star.connection.XConnection
      com.sun.star.io.IOException
      com.sun.star.bridge.BridgeFactory
      com.sun.star.bridge.XBridge
      com.sun.star.beans.XPropertySet
      com.sun.star.beans.PropertyValue
      com.sun.star.frame.Desktop
      com.sun.star.frame.XDesktop2
      com.sun.star.frame.XModel
      com.sun.star.frame.XController
      com.sun.star.frame.XFrame
      com.sun.star.awt.XWindow
      com.sun.star.awt.FontWeight
      com.sun.star.container.XEnumerationAccess
      com.sun.star.container.XEnumeration
      com.sun.star.container.XIndexAccess
      com.sun.star.text.XTextDocument
      com.sun.star.text.XText
      com.sun.star.text.XTextTable
      com.sun.star.text.XTextContent
      com.sun.star.text.XTextRange
      com.sun.star.table.XTableRows
      com.sun.star.table.XCellRange
      com.sun.star.table.XCell
      com.sun.star.sheet.XCellRangeData
      com.sun.star.frame.XComponentLoader
      com.sun.star.frame.XFrames
      com.sun.star.awt.XTopWindow
      com.sun.star.text.ControlCharacter
      com.sun.star.text.XTextCursor
      com.sun.star.text.XRelativeTextContentInsert
      com.sun.star.text.XTextViewCursorSupplier
      com.sun.star.awt.FieldUnit
      com.sun.star.style.BreakType
      com.sun.star.table.TableBorder2
      com.sun.star.table.TableBorderDistances
      com.sun.star.text.TableColumnSeparator
      com.sun.star.lang.Locale
      com.sun.star.configuration.theDefaultProvider
      com.sun.star.container.XNameReplace
      com.sun.star.util.XChangesBatch
      # for the tests and the benchmark, which read documents back and wait for the office
      com.sun.star.util.XCloseable
      com.sun.star.awt.Toolkit
      com.sun.star.awt.XToolkitExperimental
      com.sun.star.style.XStyleFamiliesSupplier
      com.sun.star.container.XNameAccess
      com.sun.star.text.XPageCursor
      com.sun.star.text.XTextTablesSupplier
      com.sun.star.table.XTableColumns
      com.sun.star.frame.XStorable
      com.sun.star.view.XViewSettingsSupplier
      com.sun.star.text.XTextViewCursor)
  set(uno_dir ${CMAKE_CURRENT_BINARY_DIR}/uno)
  set(uno_args)
  foreach(type ${uno_types})
    list(APPEND uno_args -T${type})
  endforeach()
  add_custom_command(
      OUTPUT ${uno_dir}/stamp
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${uno_dir}/com
      COMMAND ${VELUNDA_CPPUMAKER} -Gc -O${uno_dir} ${uno_args}
              ${VELUNDA_OFFICE_PROGRAM}/types.rdb ${VELUNDA_OFFICE_PROGRAM}/types/offapi.rdb
      COMMAND ${CMAKE_COMMAND} -E touch ${uno_dir}/stamp
      DEPENDS ${CMAKE_CURRENT_LIST_FILE}
      COMMENT "Generating the LibreOffice API headers"
      VERBATIM)
  add_custom_target(velunda_uno_headers DEPENDS ${uno_dir}/stamp)

  # The UNO runtime: generated headers, compile flags and libraries.
  add_library(velunda_uno INTERFACE)
  add_dependencies(velunda_uno velunda_uno_headers)
  target_include_directories(velunda_uno SYSTEM INTERFACE ${uno_dir} ${VELUNDA_UNO_INCLUDE})
  target_compile_definitions(velunda_uno INTERFACE LINUX UNX CPPU_ENV=gcc3
      VELUNDA_OFFICE_PROGRAM="${VELUNDA_OFFICE_PROGRAM}")
  target_link_directories(velunda_uno INTERFACE ${VELUNDA_OFFICE_SDK}/lib)
  target_link_libraries(velunda_uno INTERFACE uno_cppuhelpergcc3 uno_cppu uno_salhelpergcc3 uno_sal)
  target_link_options(velunda_uno INTERFACE
      "LINKER:-rpath,${VELUNDA_OFFICE_PROGRAM}" "LINKER:-rpath-link,${VELUNDA_OFFICE_PROGRAM}")

  # The office side, also used by the tests and the benchmark to read documents back.
  add_library(velunda_office STATIC
      OfficeConnection.cpp
      OfficePipe.cpp
      OfficeProcess.cpp
      OfficeWordWriter.cpp
      SocketConnection.cpp
      WordTableLayout.cpp
      WriterDocument.cpp
      WriterTable.cpp)
  target_include_directories(velunda_office PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
      $<TARGET_PROPERTY:velunda_db,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(velunda_office PUBLIC velunda_uno Qt6::Gui)
  set_target_properties(velunda_office PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden)

  # The writer module, loaded on the first Word export: the program itself needs no
  # LibreOffice library to start.
  add_library(velunda_writer MODULE WordWriterModule.cpp)
  target_link_libraries(velunda_writer PRIVATE velunda_office)
  set_target_properties(velunda_writer PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
  set(writer_module $<TARGET_FILE:velunda_writer>)
else()
  set(writer_module "")
endif()

add_library(velunda_word STATIC WordExporter.cpp)
target_include_directories(velunda_word PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velunda_word PUBLIC velunda_db Qt6::Core)
# Installed, the module lies in VELUNDA_MODULE_DIR; the program finds it from its own folder.
file(RELATIVE_PATH writer_module_installed /${CMAKE_INSTALL_BINDIR} /${VELUNDA_MODULE_DIR}/velunda_writer.so)
target_compile_definitions(velunda_word PRIVATE VELUNDA_WRITER_MODULE="${writer_module}"
    VELUNDA_WRITER_MODULE_INSTALLED="${writer_module_installed}")
if(TARGET velunda_writer)
  add_dependencies(velunda_word velunda_writer)
endif()
