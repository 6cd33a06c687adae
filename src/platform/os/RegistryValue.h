#pragma once

#include <vector>

namespace os {

// Registry value types by their numbers; any other number is kept as it is.
enum RegistryType : unsigned {
    RegSz = 1,
    RegExpandSz = 2,
    RegBinary = 3,
    RegDword = 4,
    RegMultiSz = 7,
};

// One value as the hive holds it: its type number and its exact bytes (a REG_SZ written by the
// program holds its UTF-8 text and a terminating NUL; a REG_DWORD four bytes, little-endian).
struct RegistryValue {
    unsigned type = RegBinary;
    std::vector<unsigned char> data;

    bool operator==(const RegistryValue&) const = default;
};

} // namespace os
