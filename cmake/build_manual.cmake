# Compiles the manual's pages (docs/manual/) into "manual.chm".
# Run with -P: SOURCE_DIR (the repository), STAGE_DIR (a scratch folder),
# OUTPUT (the .chm to write) and CHMCMD (the compiler).
# The pages link their pictures as ../screenshots/NAME.png so that they read
# well from the repository; a .chm has no folder above its root, so they are
# staged with the pictures in screenshots/ below the pages.
file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}/screenshots")
file(GLOB pages "${SOURCE_DIR}/docs/manual/*.html")
foreach(page IN LISTS pages)
  get_filename_component(name "${page}" NAME)
  file(READ "${page}" text)
  string(REPLACE "../screenshots/" "screenshots/" text "${text}")
  file(WRITE "${STAGE_DIR}/${name}" "${text}")
endforeach()
file(GLOB extras "${SOURCE_DIR}/docs/manual/*.css" "${SOURCE_DIR}/docs/manual/*.hhc"
     "${SOURCE_DIR}/docs/manual/*.hhk" "${SOURCE_DIR}/docs/manual/*.hhp")
file(COPY ${extras} DESTINATION "${STAGE_DIR}")
file(GLOB pictures "${SOURCE_DIR}/docs/screenshots/*.png")
file(COPY ${pictures} DESTINATION "${STAGE_DIR}/screenshots")
execute_process(COMMAND "${CHMCMD}" manual.hhp WORKING_DIRECTORY "${STAGE_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0 OR NOT EXISTS "${STAGE_DIR}/manual.chm")
  message(FATAL_ERROR "chmcmd failed:\n${log}")
endif()
file(COPY_FILE "${STAGE_DIR}/manual.chm" "${OUTPUT}")
