// The selected sections of the connections file, each with its own connection, as a run over
// several databases or the recovery takes them.
#pragma once

#include "chain_rename.h"
#include "db/channels.h"

#include <deque>

namespace vondal::rename {

struct ChainMembers {
    std::deque<db::Channels> channels;
    QList<ChainMember> members;

    explicit ChainMembers(const QStringList &names);
    // Every member detached at once: each detach waits on its server.
    ~ChainMembers();
    ChainMembers(const ChainMembers &) = delete;
    ChainMembers &operator=(const ChainMembers &) = delete;
    QList<db::SqlConnection *> connections();
};

} // namespace vondal::rename
