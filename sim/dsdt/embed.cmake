# cmake -DOUT=file.cpp "-DNAMES=a;b" -DDIR=folder -P embed.cmake
# The compiled tables as arrays: kSimDsdt_<name> and its size.
set(text "// Made by sim/dsdt/embed.cmake from the tables iasl built.\n#include <stddef.h>\n#include <stdint.h>\n\n")
foreach(name ${NAMES})
  file(READ ${DIR}/${name}.aml hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n  " hex "${hex}")
  string(APPEND text "extern const uint8_t kSimDsdt_${name}[] = {\n  ${hex}\n};\n")
  string(APPEND text "extern const size_t kSimDsdtSize_${name} = ${bytes};\n\n")
endforeach()
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
