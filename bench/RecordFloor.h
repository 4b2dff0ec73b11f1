// The floor for a record save and load: a one-pass writer and reader of the
// same record file bytes in plain C++ and POSIX, without the document, the
// record model or Qt. The texts are in memory as UTF-16, as the program
// holds them, and go through the same iconv table; the file is written as
// safely as the program writes it (a new file, flushed to the disk, renamed
// over the old one).
#pragma once

#include <string>
#include <vector>

namespace RecordFloor {

struct Day
{
    int y = 0, m = 0, d = 0;
};

struct Entry
{
    std::u16string text; // lines separated by CR LF
    Day date;
};

struct Version
{
    std::u16string name;
    Day date;
    std::vector<Entry> entries;
};

bool save(const std::vector<Version> &versions, const std::string &path);
bool load(const std::string &path, std::vector<Version> &versions);

} // namespace RecordFloor
