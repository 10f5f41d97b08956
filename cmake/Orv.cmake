# Shared build rules: warnings, static runtime, resource flags and test registration.

option(ORV_SANITIZE "Build the native flavour with ASan and UBSan" ON)

set(ORV_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(ORV_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)

if(WIN32)
  enable_language(RC)
  # windres reads the resource scripts as UTF-8 so Chinese text can stand as it is.
  set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # Every binary carries its own GCC runtime: nothing but system DLLs may be imported.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Shipped binaries carry no debug information (setup.exe embeds three of
  # them), are made for size (half the code of -O2, no slower to start) and
  # keep only the functions and data they use.
  add_link_options($<$<NOT:$<CONFIG:Debug>>:-s>)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Os> -ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORV_WINE_RUN})
  # The package version (project() in the top-level file) for the version
  # resources and the tests.
  configure_file(${CMAKE_SOURCE_DIR}/common/res/OrvVersion.h.in ${CMAKE_BINARY_DIR}/generated/OrvVersion.h @ONLY)
  include_directories(${CMAKE_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/common/res)
  set(ORV_VERSION_RC_DEPENDS ${CMAKE_BINARY_DIR}/generated/OrvVersion.h ${CMAKE_SOURCE_DIR}/common/res/VersionInfo.rc2)
elseif(ORV_FLAVOUR STREQUAL "native" AND ORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)

# GoogleTest from Debian's sources, built by each flavour with its own compiler.
function(orv_use_gtest)
  if(TARGET gtest)
    return()
  endif()
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endfunction()

include(GoogleTest)

# A GoogleTest executable: natively it runs as it is, in the Windows
# flavours through Wine (the emulator) in the test prefix.
# Paths a test needs from the build go in as compile definitions (a list in
# ENVIRONMENT does not survive test discovery).
#   orv_add_gtest(target [LABELS l...] [PREFIXES 64 32] [RESOURCE_LOCK name])
# RESOURCE_LOCK keeps the Wine tests of targets that share the name from
# running at the same time (for state of the prefix they change together).
# ORV_WINE32 says how this machine runs 32-bit programs: "native" or
# "emulated" (qemu user-mode emulation) runs the 32-bit tests one by one in
# both prefixes; "none" runs none of them.
# The Wine prefixes this flavour's tests run in, of those asked for (64 and
# 32 when none are): a 32-bit prefix runs only 32-bit programs, and the
# 32-bit flavour runs in none where this machine runs no 32-bit programs.
function(orv_wine_prefixes var)
  set(asked ${ARGN})
  if(NOT asked)
    set(asked 64 32)
  endif()
  set(prefixes "")
  if(NOT (ORV_FLAVOUR STREQUAL "i686" AND NOT ORV_WINE32 MATCHES "^(native|emulated)$"))
    foreach(p IN LISTS asked)
      if(p STREQUAL "32" AND NOT ORV_FLAVOUR STREQUAL "i686")
        continue()
      endif()
      list(APPEND prefixes ${p})
    endforeach()
  endif()
  set(${var} ${prefixes} PARENT_SCOPE)
endfunction()

function(orv_add_gtest target)
  cmake_parse_arguments(A "" "RESOURCE_LOCK" "LABELS;PREFIXES" ${ARGN})
  orv_use_gtest()
  target_link_libraries(${target} PRIVATE gtest gtest_main)
  # gtest_discover_tests flattens property values: keep lists in one piece.
  string(REPLACE ";" "\\;" labels "${ORV_FLAVOUR};${A_LABELS}")
  if(NOT WIN32)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${labels}")
    return()
  endif()
  set(extra "")
  if(A_RESOURCE_LOCK)
    set(extra RESOURCE_LOCK ${A_RESOURCE_LOCK})
  endif()
  orv_wine_prefixes(prefixes ${A_PREFIXES})
  if(NOT prefixes)
    message(STATUS "${target}: built, not registered (32-bit programs: ${ORV_WINE32})")
    return()
  endif()
  foreach(p IN LISTS prefixes)
    gtest_discover_tests(${target}
      TEST_PREFIX "${ORV_FLAVOUR}.wine${p}."
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      DISCOVERY_EXTRA_ARGS ""
      PROPERTIES LABELS "${labels}\\;wine"
                 ENVIRONMENT "ORV_WINE_PREFIX=${ORV_WINE_DIR}/prefix${p}"
                 TIMEOUT 300 ${extra})
  endforeach()
endfunction()

# Every Windows binary of this flavour, for the import check. Its resource
# scripts are rebuilt when the version changes (windres's includes are not
# tracked).
function(orv_windows_binary target)
  set_property(GLOBAL APPEND PROPERTY ORV_WINDOWS_BINARIES ${target})
  get_target_property(sources ${target} SOURCES)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.rc$")
      set_property(SOURCE ${s} APPEND PROPERTY OBJECT_DEPENDS ${ORV_VERSION_RC_DEPENDS})
    endif()
  endforeach()
endfunction()

function(orv_add_import_check)
  get_property(targets GLOBAL PROPERTY ORV_WINDOWS_BINARIES)
  set(files "")
  foreach(t IN LISTS targets)
    list(APPEND files "$<TARGET_FILE:${t}>")
  endforeach()
  string(REPLACE ";" "|" files "${files}")
  add_test(NAME ${ORV_FLAVOUR}.imports_only_system_dlls
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} "-DFILES=${files}"
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckImports.cmake)
  set_tests_properties(${ORV_FLAVOUR}.imports_only_system_dlls PROPERTIES LABELS "${ORV_FLAVOUR};imports")
endfunction()
