# The manual "manual.chm", beside the programs in apps/ (where the Help button
# and F1 look for it). Built only when chmcmd is installed.
find_program(ORV_CHMCMD chmcmd)
find_program(ORV_CHMLS chmls)
if(ORV_CHMCMD)
  file(GLOB ORV_MANUAL_SOURCES CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/docs/manual/*" "${PROJECT_SOURCE_DIR}/docs/screenshots/*.png")
  set(ORV_MANUAL_CHM "${PROJECT_BINARY_DIR}/apps/manual.chm")
  add_custom_command(OUTPUT "${ORV_MANUAL_CHM}"
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAGE_DIR=${PROJECT_BINARY_DIR}/manual
            -DOUTPUT=${ORV_MANUAL_CHM} -DCHMCMD=${ORV_CHMCMD} -P ${PROJECT_SOURCE_DIR}/cmake/build_manual.cmake
    DEPENDS ${ORV_MANUAL_SOURCES} "${PROJECT_SOURCE_DIR}/cmake/build_manual.cmake"
    COMMENT "Compiling manual.chm"
    VERBATIM)
  add_custom_target(manual ALL DEPENDS "${ORV_MANUAL_CHM}")
else()
  message(STATUS "chmcmd not found: manual.chm is not built")
endif()
