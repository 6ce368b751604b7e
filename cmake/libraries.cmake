# Include folders by library. A library in source folder F (say "scan")
# exports only F: the build tree holds include/<library>/F, a link to the
# source folder, and that folder is the library's public include path. Sources
# keep writing #include "scan/session.h", but they find a header only when
# their target links the library that owns it; a wrong include fails to build.
# There is no include path to the whole source tree.
#
#   orv_library(orvscan scan a.cc b.cc)       a static library exporting scan/
#   orv_library(orvzip core/zip zipreader.cc) folders below others work too
#   orv_headers(target folder)                the same for a target made otherwise
#                                             (an executable, an interface library)

function(orv_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

function(orv_library target folder)
  add_library(${target} STATIC ${ARGN})
  orv_headers(${target} ${folder})
endfunction()

# The layering, checked when the build is configured: `target` must not
# reach any of `forbidden` through the libraries it links, directly or not.
function(orv_forbid_links target)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(public ${current} INTERFACE_LINK_LIBRARIES)
    if(public)
      list(APPEND links ${public})
    endif()
    list(APPEND queue ${links})
  endwhile()
  foreach(name IN LISTS ARGN)
    if(name IN_LIST seen)
      message(FATAL_ERROR "${target} must not link ${name}, directly or through another library")
    endif()
  endforeach()
endfunction()
