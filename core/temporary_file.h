#pragma once
// The temporary files of a save. The settings file is replaced by writing the new
// text to a temporary file in the same folder and renaming that over it; a save
// cut short by a crash or a kill leaves the temporary file behind, and a later
// save of the program removes it.

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvane::core {

// "dvn", the number in eight upper-case hexadecimal digits, ".tmp":
// TemporaryFileName(0x1A2B) is "dvn00001A2B.tmp".
std::u16string TemporaryFileName(std::uint32_t unique);

// Whether a file name is one of the program's temporary files: "dvn", one to
// eight hexadecimal digits, ".tmp", in any letter case. The shorter names are
// those that the system's temporary-name function gave earlier versions
// ("dvnCB4C.tmp").
bool IsTemporaryFileName(std::u16string_view name);

// Whether a file found in the settings folder was left behind: one of the
// program's temporary files, last written before the running process started.
// Both times count in the same unit from the same origin. A file written since
// may be the save of another copy of the program that is running now.
bool IsLeftTemporaryFile(std::u16string_view name, std::uint64_t lastWritten, std::uint64_t processStarted);

}  // namespace dorvane::core
