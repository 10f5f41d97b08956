# Lays out the sample package as it ships (cmake -P):
#   SOURCE  the sample package's sources     DEST   where it goes (replaced)
#   PLUGIN  the driver UI plug-in, put into every driver folder
#   UTF16   the script that turns UTF-8 text into UTF-16 LE with a byte-order mark
#   STAMP   touched when done
#   OVERLAY optional: a variant's Setup.Ini (replaces the sample's) and
#           Resource folder (added to the sample's)
# Setup.Ini is kept as UTF-8 text and ships as UTF-16 LE, which the
# profile functions read in every language.
file(REMOVE_RECURSE "${DEST}")
file(COPY "${SOURCE}/" DESTINATION "${DEST}")
set(ini "${SOURCE}/Setup.Ini")
if(OVERLAY)
  set(ini "${OVERLAY}/Setup.Ini")
  file(COPY "${OVERLAY}/Resource/" DESTINATION "${DEST}/Resource")
endif()
execute_process(COMMAND sh "${UTF16}" "${ini}" "${DEST}/Setup.Ini" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Setup.Ini could not be converted to UTF-16 (is it UTF-8 text?)")
endif()
file(GLOB drivers LIST_DIRECTORIES true "${DEST}/Drivers/*")
foreach(d IN LISTS drivers)
  if(IS_DIRECTORY "${d}")
    file(COPY "${PLUGIN}" DESTINATION "${d}")
  endif()
endforeach()
file(TOUCH "${STAMP}")
