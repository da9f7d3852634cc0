/*
 * Parses a file in one pass into an ordered list of sections, each with an ordered list of
 * entries. Duplicates are settled during parsing, so the lookups afterwards are plain scans that
 * stop at the first match.
 */
#include "ini_file.h"

#include <QFile>

namespace vondal::db {
namespace {

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void addEntry(QList<IniEntry> &entries, QByteArray key, QByteArray value)
{
    // A repeated key is dropped, even when its first value was empty.
    if (!findValue(entries, key))
        entries.append({std::move(key), std::move(value)});
}

} // namespace

std::optional<QByteArray> findValue(const QList<IniEntry> &entries, const QByteArray &key)
{
    for (const IniEntry &entry : entries)
        if (sameName(entry.first, key))
            return entry.second;
    return std::nullopt;
}

IniFile IniFile::parse(const QByteArray &content)
{
    IniFile file;
    // Points into file.sections_, whose storage may move when a section is appended. That happens
    // only in the statement that sets this pointer anew.
    Section *current = nullptr;
    for (const QByteArray &rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // A semicolon starts a comment only at the start of a line: "key=a;b" keeps "a;b".
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        // "[ Main ]" names the section "Main". A line with no closing bracket is read as an entry
        // instead.
        if (line.startsWith('[') && line.endsWith(']')) {
            const QByteArray name = line.mid(1, line.size() - 2).trimmed();
            auto existing = std::find_if(file.sections_.begin(), file.sections_.end(),
                                         [&](const Section &s) { return sameName(s.name, name); });
            // A section that appears again continues the first one, so its keys lose to earlier ones.
            current = existing != file.sections_.end() ? &*existing : &file.sections_.emplaceBack(Section{name, {}});
            continue;
        }
        // Entries before the first section header belong nowhere and are skipped.
        if (!current)
            continue;
        // Only the first '=' divides the line: "a = b=c" gives key "a" and value "b=c". A line
        // without one becomes a key with an empty value.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            addEntry(current->entries, line, QByteArray());
        else
            addEntry(current->entries, line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return file;
}

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

const IniFile::Section *IniFile::find(const QByteArray &section) const
{
    for (const Section &s : sections_)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &section : sections_)
        names << QString::fromLocal8Bit(section.name);
    return names;
}

bool IniFile::hasSection(const QByteArray &section) const
{
    return find(section) != nullptr;
}

QList<IniEntry> IniFile::entries(const QByteArray &section) const
{
    const Section *s = find(section);
    return s ? s->entries : QList<IniEntry>();
}

std::optional<QByteArray> IniFile::value(const QByteArray &section, const QByteArray &key) const
{
    const Section *s = find(section);
    // A missing section and a missing key both give nullopt; a key with nothing after '=' gives an
    // empty value.
    return s ? findValue(s->entries, key) : std::nullopt;
}

} // namespace vondal::db
