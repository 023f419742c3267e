# Writes a C++ header that holds text files, so that a program carries
# them inside itself: each as {"file name", R"(text)"}, in the order of the
# names, in the array NAME of fictif::EmbeddedText.
# cmake -DOUTPUT=<header> -DNAME=<array> -DFILES=<file;...> -P embed_texts.cmake
set(delimiter "fictif_text")
set(entries "")
list(SORT FILES)
foreach(file IN LISTS FILES)
  file(READ "${file}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds )${delimiter}\", which ends the text that embeds it")
  endif()
  get_filename_component(name "${file}" NAME)
  string(APPEND entries "    {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()
set(header "// Written by embed_texts.cmake at build time from the files it names: do not edit.
#pragma once

#include <string_view>

#ifndef FICTIF_EMBEDDED_TEXT_DEFINED
#define FICTIF_EMBEDDED_TEXT_DEFINED
namespace fictif {
struct EmbeddedText {
    std::string_view name;
    std::string_view text;
};
}  // namespace fictif
#endif

inline constexpr fictif::EmbeddedText ${NAME}[] = {
${entries}};
")
# Written only when it changes, so that what includes it is not rebuilt.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" before)
endif()
if(NOT before STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
