# cmake -DMANIFEST=resources.list -DOUTPUT=file.cpp -P EmbedResources.cmake
# Writes a C++ file holding every file the manifest names (lines "id kind file", kind bitmap
# or icon, files beside the manifest) as a byte array, a ResourceEntry table over them, and a
# static registrar that hands the table to UserRegisterResources before main.
get_filename_component(folder ${MANIFEST} DIRECTORY)
file(STRINGS ${MANIFEST} entries REGEX "^[0-9]")

set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^([0-9]+)[ \t]+([a-z]+)[ \t]+([^ \t]+)$")
    message(FATAL_ERROR "${MANIFEST}: cannot read \"${entry}\"")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(file ${CMAKE_MATCH_3})
  if(CMAKE_MATCH_2 STREQUAL "bitmap")
    set(kind ResourceKind::kBitmap)
  elseif(CMAKE_MATCH_2 STREQUAL "icon")
    set(kind ResourceKind::kIcon)
  else()
    message(FATAL_ERROR "${MANIFEST}: unknown kind \"${CMAKE_MATCH_2}\"")
  endif()

  file(READ ${folder}/${file} hex HEX)
  # 32 bytes to a line, then every byte as 0xNN.
  string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND arrays "// ${file}\nconst BYTE kResource${index}[] = {\n${hex}\n};\n\n")
  string(APPEND table "    {${id}, ${kind}, kResource${index}, sizeof kResource${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.new
"// Generated from resources.list by cmake/EmbedResources.cmake; do not edit.
#include \"platform/user32/resources.h\"

namespace {

${arrays}const ResourceEntry kResources[] = {
${table}};

// Constructed during static initialisation, so the table is in place before main.
struct Registrar {
  Registrar() { UserRegisterResources(kResources, sizeof kResources / sizeof kResources[0]); }
} const g_registrar;

}  // namespace
")
# Only a changed file is replaced, so an unchanged one is not compiled again.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
