# AddressSanitizer and UndefinedBehaviorSanitizer on every target; any finding ends the
# process with an error. The tests run with the leak suppressions of lsan.supp.
set(velunda_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND velunda_sanitizers -fsanitize=float-cast-overflow)  # not part of GCC's "undefined"
endif()
add_compile_options(${velunda_sanitizers})
add_link_options(${velunda_sanitizers})

if(VELUNDA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELUNDA_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# ctest reads this file before it starts any test; the tests inherit its environment.
set(velunda_sanitizer_environment ${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake)
file(WRITE ${velunda_sanitizer_environment}
     "set(ENV{ASAN_OPTIONS} \"detect_leaks=1:check_initialization_order=1:strict_init_order=1\")\n"
     "set(ENV{LSAN_OPTIONS} \"suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0\")\n"
     "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${velunda_sanitizer_environment})

# LibreOffice's objects reach the program through the UNO bridge with type information of
# the office's own libraries, which the vptr check of UBSan cannot match: it is left out
# for the code that includes the UNO headers.
function(velunda_sanitize_uno)
  if(TARGET velunda_uno)
    target_compile_options(velunda_uno INTERFACE -fno-sanitize=vptr)
  endif()
endfunction()
cmake_language(DEFER CALL velunda_sanitize_uno)

# The T-SQL extension is loaded by processes that are not built with the sanitizers (the
# TDS test server's Python): it is built without them, as its copy in velunda_db is not.
function(velunda_unsanitized_tsql)
  if(TARGET velunda_tsql)
    target_compile_options(velunda_tsql PRIVATE -fno-sanitize=all)
    target_link_options(velunda_tsql PRIVATE -fno-sanitize=all)
  endif()
endfunction()
cmake_language(DEFER CALL velunda_unsanitized_tsql)
