# Writes a C++ source holding the bytes of a form description and registering them by class name.
# cmake -DINPUT=<file> -DOUTPUT=<source> -DCLASS=<form class> -P EmbedForm.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp
"// Generated from ${name} at build time: the form description of ${CLASS}.
#include \"platform/forms/embedded/EmbeddedForms.h\"

namespace {

const unsigned char kBytes[] = {
    ${bytes}0x00};

[[maybe_unused]] const bool kRegistered = RegisterEmbeddedForm(
    \"${CLASS}\", std::string_view(reinterpret_cast<const char*>(kBytes), ${size}));

} // namespace
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
