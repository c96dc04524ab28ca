# Writes a C++ source that holds the bytes of INPUT as NAME (kPageScriptText
# when not given) and their count as NAME with "Size" in place of "Text".
# Run at build time: cmake -DINPUT=... -DOUTPUT=... [-DNAME=...] -P embed.cmake
if(NOT DEFINED NAME)
  set(NAME kPageScriptText)
endif()
string(REGEX REPLACE "Text$" "" stem "${NAME}")
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "namespace orvek::app {\n"
  "extern const char ${NAME}[];\n"
  "extern const std::size_t ${stem}Size;\n"
  "const char ${NAME}[] = {${bytes} '\\0'};\n"
  "const std::size_t ${stem}Size = ${size};\n"
  "}  // namespace orvek::app\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
