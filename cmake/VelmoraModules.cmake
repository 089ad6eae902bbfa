# The programs' own shared modules: the parts that need large libraries (movie and picture
# decoders) are modules that the programs open the first time they need them
# (platform/kernel32/program_modules.h), so that a start that needs none of them loads none of
# those libraries.
#
# velmora_program_module(NAME SOURCES... LIBS libs...): the module NAME.so, exporting only what
# its sources mark VELMORA_MODULE_EXPORT, installed into VELMORA_MODULE_INSTALL_DIR.
# velmora_modules_beside_programs(): called once every target is known; puts a link to every
# module beside every program of the build tree, where the programs look first, and makes
# every program depend on them.
include(GNUInstallDirs)

# A package's private objects of one architecture, where Debian keeps them (and where the package
# needs no ldconfig run for them): lib/<triplet>/velmora.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VELMORA_MODULE_INSTALL_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/velmora)
else()
  set(VELMORA_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/velmora)
endif()
# Where the programs look after their own folder: the install's module folder, relative to theirs.
file(RELATIVE_PATH VELMORA_MODULE_FOLDER /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${VELMORA_MODULE_INSTALL_DIR})

function(velmora_program_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
  set_property(GLOBAL APPEND PROPERTY VELMORA_PROGRAM_MODULES ${name})
endfunction()

function(velmora_executables_under folder result)
  set(found)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    velmora_executables_under(${subfolder} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(velmora_modules_beside_programs)
  get_property(modules GLOBAL PROPERTY VELMORA_PROGRAM_MODULES)
  velmora_executables_under(${CMAKE_SOURCE_DIR} programs)
  set(folders)
  foreach(program IN LISTS programs)
    get_target_property(folder ${program} BINARY_DIR)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(links)
  foreach(folder IN LISTS folders)
    foreach(module IN LISTS modules)
      set(link ${folder}/${module}.so)
      add_custom_command(OUTPUT ${link}
        COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${module}> ${link}
        DEPENDS ${module})
      list(APPEND links ${link})
    endforeach()
  endforeach()
  add_custom_target(velmora_modules_beside_programs ALL DEPENDS ${links})
  foreach(program IN LISTS programs)
    add_dependencies(${program} velmora_modules_beside_programs)
  endforeach()
endfunction()
