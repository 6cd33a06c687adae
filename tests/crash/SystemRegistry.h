#pragma once

namespace tavenor::crash {

// Makes the helper's saved alarm go to the system's registry; false where there is none (Linux,
// whose registry is the hive file).
bool UseTheSystemRegistry();

} // namespace tavenor::crash
