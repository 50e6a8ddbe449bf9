# Turns a text file into a C++ source defining
#   extern const char <NAME>[];  extern const unsigned long <NAME>Size;
# Usage: cmake -DIN=file.txt -DOUT=file.cpp -DNAME=kSymbol -P embed_text.cmake
# A missing input gives an empty text.
if(EXISTS "${IN}")
  file(READ "${IN}" content)
else()
  set(content "")
endif()
string(FIND "${content}" ")KXTEXT\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw string delimiter")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n"
  "extern const char ${NAME}[];\n"
  "extern const unsigned long ${NAME}Size;\n"
  "const char ${NAME}[] = R\"KXTEXT(${content})KXTEXT\";\n"
  "const unsigned long ${NAME}Size = sizeof(${NAME}) - 1;\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
