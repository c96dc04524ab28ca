# Writes a C++ source that holds the bytes of INPUT as kPageScriptText.
# Run at build time: cmake -DINPUT=... -DOUTPUT=... -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "namespace orvek::app {\n"
  "extern const char kPageScriptText[];\n"
  "extern const std::size_t kPageScriptSize;\n"
  "const char kPageScriptText[] = {${bytes} '\\0'};\n"
  "const std::size_t kPageScriptSize = ${size};\n"
  "}  // namespace orvek::app\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
