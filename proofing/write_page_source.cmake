# Writes a C++ source holding every file of the built page as a byte array,
# with the path it is served at and its content type.
# Usage: cmake -DDIST_DIR=... -DOUTPUT=... -P write_page_source.cmake
file(GLOB_RECURSE files RELATIVE ${DIST_DIR} ${DIST_DIR}/*)
list(SORT files)

set(types_html "text/html; charset=utf-8")
set(types_js "text/javascript; charset=utf-8")
set(types_css "text/css; charset=utf-8")
set(types_woff2 "font/woff2")
set(types_woff "font/woff")
set(types_svg "image/svg+xml")
set(types_png "image/png")
set(types_ico "image/x-icon")

set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS files)
  get_filename_component(extension ${name} LAST_EXT)
  string(SUBSTRING "${extension}" 1 -1 extension)
  if(NOT DEFINED types_${extension})
    message(FATAL_ERROR "The page holds a file of an unknown type: ${name}")
  endif()
  file(READ ${DIST_DIR}/${name} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char file${index}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"/page/${name}\", \"${types_${extension}}\", "
                        "std::string_view(reinterpret_cast<const char*>(file${index}), ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.tmp "// Generated from the built client page; do not edit.
#include \"http/page_files.h\"

namespace loupewise::proofing::http {
namespace {
${arrays}
const PageFile kFiles[] = {
${entries}};
}  // namespace

std::span<const PageFile> page_files() { return kFiles; }

}  // namespace loupewise::proofing::http
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
