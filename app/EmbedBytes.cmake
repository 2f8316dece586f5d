# Writes a C++ source that holds the bytes of file IN as app::NAME() (a span), for
# things the build makes that the program carries inside it (the window's icon).
#   cmake -DIN=FILE -DOUT=SOURCE -DNAME=FUNCTION -DHEADER=HEADER -P EmbedBytes.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${IN} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUT}.part" "// Made by the build (app/EmbedBytes.cmake) from ${NAME}'s file; not to be edited.
#include \"${HEADER}\"

namespace app {

namespace {
const std::uint8_t kBytes[] = {
    ${bytes}
};
} // namespace

std::span<const std::uint8_t> ${NAME}() { return kBytes; }

} // namespace app
")
file(RENAME "${OUT}.part" "${OUT}")
