# velmora_test(NAME [THREADED] SOURCES... LIBS libs... [ENV VAR=value...] [LABELS label...]
#              [SERIAL test...]): one GoogleTest
# program, registered with CTest. Tests run with the working directory set to their build folder
# and with SDL's headless drivers unless ENV asks for others (its entries come last and win), each
# with its own XDG_RUNTIME_DIR.
# THREADED marks a program whose code runs on more than one thread: its tests carry the CTest
# label "threaded", and the target velmora_threaded_tests builds every such program, so that
# the ThreadSanitizer build builds and runs only these. LABELS adds CTest labels of its own to
# every test of the program (such as "long" for the long runs). SERIAL names tests that hold a
# real-time budget (a live mixer, a Wine start-up) and so run with no other test beside them,
# where on a machine of few cores the tests side by side would take the processor they need.
add_custom_target(velmora_threaded_tests)

function(velmora_test name)
  cmake_parse_arguments(ARG "THREADED" "" "SOURCES;LIBS;ENV;LABELS;SERIAL" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS NO_PRETTY_VALUES)
  # gtest_discover_tests passes on only the first entry of a list-valued property, so the
  # environment is set by a script that CTest includes after the discovered tests.
  set(environment SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ${ARG_ENV})
  set(label_list ${ARG_LABELS})
  if(ARG_THREADED)
    list(APPEND label_list threaded)
    add_dependencies(velmora_threaded_tests ${name})
  endif()
  set(labels "")
  if(label_list)
    set(labels " LABELS \"${label_list}\"")
  endif()
  # Each test gets a runtime directory of its own (made when CTest reads the script), so that
  # the windows of tests running side by side never see one another. It lies under /tmp with a
  # short name taken from the build folder and the program, since the window sockets inside it
  # must fit a socket address (108 bytes) wherever the tree is built.
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  string(MD5 runtimeKey "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  string(SUBSTRING "${runtimeKey}" 0 12 runtimeKey)
  set(runtime "/tmp/velmora-test-${runtimeKey}")
  file(WRITE "${script}"
    "set(index 0)\n"
    "set(serial \"${ARG_SERIAL}\")\n"
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  math(EXPR index \"\${index} + 1\")\n"
    "  file(MAKE_DIRECTORY \"${runtime}-\${index}\")\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES\n"
    "    ENVIRONMENT \"XDG_RUNTIME_DIR=${runtime}-\${index};${environment}\"${labels})\n"
    "  list(FIND serial \"\${test}\" serialAt)\n"
    "  if(NOT serialAt EQUAL -1)\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES RUN_SERIAL TRUE)\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
