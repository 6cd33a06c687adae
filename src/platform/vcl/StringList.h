#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace vcl {

enum class TextEncoding { Utf8, Windows1250 };

// A list of strings, as list boxes hold them.
// LoadFromFile splits the file into lines: CR LF, LF and CR each end a line, a line end after the
// last line adds no empty entry, an empty line is an empty entry, and a NUL ends the text.
class TStringList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Throws EStringListError "List index out of bounds (%d)".
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void Add(const std::string& item) { items_.push_back(item); }
    void Clear() { items_.clear(); }

    // Each line followed by CR LF.
    std::string Text() const;
    void SetText(const std::string& text);

    // Throws EFOpenError "Cannot open file %s" with the path as given.
    void LoadFromFile(const std::string& path, TextEncoding encoding = TextEncoding::Utf8);
    // Writes Text(); throws EFCreateError "Cannot create file %s".
    void SaveToFile(const std::string& path) const;

    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

// Splits a text by the rules above.
std::vector<std::string> SplitLines(const std::string& text);
// The content of a regular file (at most `limit` bytes; *cut, when given, tells whether more
// followed), up to its first NUL. A FIFO, device or folder is refused at once. Throws EFOpenError
// "Cannot open file %s".
std::string ReadTextFile(const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max(),
                         bool* cut = nullptr);
// Creates or empties the file and writes exactly `text`, crash-safe where the folder allows it
// (see os::SaveStoredFile; a write-protected file is refused); throws EFCreateError
// "Cannot create file %s".
void WriteTextFile(const std::string& path, const std::string& text);

} // namespace vcl
