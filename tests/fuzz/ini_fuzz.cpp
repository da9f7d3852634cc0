// libFuzzer target for the INI reader: any bytes must parse without a fault, and what the reader
// hands out must obey its own rules (trimmed names, one entry per key, lookups that agree).
#include "db/ini_file.h"

#include <cstdint>
#include <cstdlib>

using vondal::db::IniFile;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isTrimmed(const QByteArray &text)
{
    return text == text.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const IniFile ini = IniFile::parse(content);
    for (const QByteArray &section : {QByteArray("Vondal"), QByteArray("Interbase"), QByteArray("")}) {
        const auto entries = ini.entries(section);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            check(isTrimmed(entries[i].first) && isTrimmed(entries[i].second));
            for (qsizetype j = 0; j < i; ++j)
                check(entries[i].first.compare(entries[j].first, Qt::CaseInsensitive) != 0);
            const auto found = ini.value(section, entries[i].first.toLower());
            check(found.has_value() && *found == entries[i].second);
        }
    }
    return 0;
}
