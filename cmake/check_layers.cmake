cmake_minimum_required(VERSION 3.25)
# The folders' layers: each folder may include its own headers and those of the folders listed
# after it, nothing above. Run at configure time and again on every build (script mode), so an
# include back up the layers, or a cycle between folders, fails the build.
set(QUARVEL_LAYERS
  "platform:"
  "image:platform"
  "jam:image platform"
  "shell:platform"
  "document:jam image platform"
  "ui:image platform"
  "dialogs:ui shell jam image platform"
  "editor:dialogs document ui shell jam image platform"
  "app:editor dialogs document ui shell jam image platform"
  "cli:shell jam image platform")

function(quarvel_check_layers root)
  set(faults "")
  foreach(layer IN LISTS QUARVEL_LAYERS)
    string(REPLACE ":" ";" parts "${layer}")
    list(GET parts 0 folder)
    list(LENGTH parts n)
    set(allowed ${folder})
    if(n GREATER 1)
      list(GET parts 1 below)
      string(REPLACE " " ";" below "${below}")
      list(APPEND allowed ${below})
    endif()
    file(GLOB sources "${root}/${folder}/*.h" "${root}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" target "${line}")
        if(NOT "${target}" IN_LIST allowed)
          file(RELATIVE_PATH shown "${root}" "${source}")
          list(JOIN allowed " " names)
          list(APPEND faults "${shown} includes ${target}/ (${folder}/ may include: ${names})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes against the layers:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  quarvel_check_layers("${QUARVEL_ROOT}")
  file(TOUCH "${QUARVEL_STAMP}")
else()
  quarvel_check_layers("${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE quarvel_layered_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.h ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/image/*.h ${CMAKE_CURRENT_SOURCE_DIR}/image/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/jam/*.h ${CMAKE_CURRENT_SOURCE_DIR}/jam/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.h ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/document/*.h ${CMAKE_CURRENT_SOURCE_DIR}/document/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/*.h ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/editor/*.h ${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/app/*.h ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/cli/*.h ${CMAKE_CURRENT_SOURCE_DIR}/cli/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -DQUARVEL_ROOT=${CMAKE_CURRENT_SOURCE_DIR} -DQUARVEL_STAMP=${stamp}
                             -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_layers.cmake
                     DEPENDS ${quarvel_layered_sources} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_layers.cmake
                     COMMENT "Checking the folders' include layers" VERBATIM)
  add_custom_target(quarvel_layer_check DEPENDS ${stamp})
endif()
