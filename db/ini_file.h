// Reads the connections and drivers files: trimmed lines, ';' comments, [sections], key=value
// lines with blanks around the first '=' removed, names matched without regard to ASCII case, the
// first occurrence of a key winning. Values are kept as the bytes they are.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

namespace vondal::db {

using IniEntry = std::pair<QByteArray, QByteArray>; // key, value

class IniFile {
  public:
    static IniFile parse(const QByteArray &content);
    // A missing or unreadable file reads as empty.
    static IniFile load(const QString &path);

    bool hasSection(const QByteArray &section) const;
    // Every section's name, in file order.
    QStringList sectionNames() const;
    // The section's entries in file order, each key once (its first occurrence).
    QList<IniEntry> entries(const QByteArray &section) const;
    std::optional<QByteArray> value(const QByteArray &section, const QByteArray &key) const;

  private:
    struct Section {
        QByteArray name;
        QList<IniEntry> entries;
    };
    const Section *find(const QByteArray &section) const;
    QList<Section> sections_;
};

// Looks a key up in an ordered list of entries, without regard to case.
std::optional<QByteArray> findValue(const QList<IniEntry> &entries, const QByteArray &key);

} // namespace vondal::db
