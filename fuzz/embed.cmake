# Writes a C++ file that defines fuzz::<NAME>() returning the bytes of FILE.
# Script mode: cmake -DFILE=<input> -DNAME=<function> -DOUTPUT=<file.cpp> -P embed.cmake
file(READ "${FILE}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," content "${content}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${FILE}; do not edit.\n"
"#include <string_view>\n"
"namespace fuzz {\n"
"namespace {\n"
"const unsigned char ${NAME}Data[] = {${content}0};\n"
"}\n"
"std::string_view ${NAME}()\n"
"{\n"
"    return std::string_view(reinterpret_cast<const char*>(${NAME}Data), sizeof ${NAME}Data - 1);\n"
"}\n"
"}  // namespace fuzz\n")
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.tmp")
