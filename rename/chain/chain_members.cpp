/*
 * Keeps one set of channels per section name for a run or recovery, and closes their connections
 * together.
 */
#include "chain_members.h"

#include "db/at_once.h"

namespace vondal::rename {

ChainMembers::ChainMembers(const QStringList &names)
{
    // Appending to a deque moves no element, so the addresses stored here stay valid.
    for (const QString &name : names)
        members.append({name, &channels.emplace_back(name)});
}

ChainMembers::~ChainMembers()
{
    (void)db::atOnce(static_cast<qsizetype>(channels.size()),
                     [&](qsizetype i) { channels[static_cast<size_t>(i)].connection.close(); });
}

QList<db::SqlConnection *> ChainMembers::connections()
{
    QList<db::SqlConnection *> all;
    for (db::Channels &member : channels)
        all << &member.connection;
    return all;
}

} // namespace vondal::rename
