# Delay-loaded system libraries (Windows flavours): orv_delay_import(name dll)
# makes a library target orv_delay_<name> that links the DLL's functions
# through a delay-load import library, so the program loads the DLL only
# when it first calls into it. Made at configure time from the toolchain's
# own import library lib<name>.a; the delay-load helper comes from delayimp.
# The callers must not declare the functions dllimport: in 32-bit builds a
# call through the __imp_ pointer of such a library jumps to address 0.
function(orv_delay_import name dll)
  set(target orv_delay_${name})
  if(TARGET ${target})
    return()
  endif()
  find_library(ORV_IMPORT_LIB_${name} NAMES lib${name}.a REQUIRED)
  set(out ${CMAKE_BINARY_DIR}/delayimp/lib${name}_delay.a)
  if(NOT EXISTS ${out} OR ${ORV_IMPORT_LIB_${name}} IS_NEWER_THAN ${out}
     OR ${ORV_SOURCE_DIR}/cmake/delaylib.sh IS_NEWER_THAN ${out})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/delayimp)
    execute_process(
      COMMAND sh ${ORV_SOURCE_DIR}/cmake/delaylib.sh ${CMAKE_NM} ${CMAKE_DLLTOOL} ${ORV_IMPORT_LIB_${name}} ${dll} ${out}
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the delay-load library for ${dll} could not be made")
    endif()
  endif()
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${out} delayimp)
endfunction()
