#include "limbo_hint.h"

#include "chain_limbo.h"
#include "messages.h"

namespace vondal::rename {

db::DbError withLimboHint(const db::DbError &error, db::Channels &channels)
{
    if (error.connectionLost() || !channels.connection.connected())
        return error;
    try {
        if (runsInLimbo(channels).isEmpty())
            return error;
    } catch (const db::DbError &) {
        return error; // the error the run met says more than this one
    }
    return db::DbError(error.message() + u'\n' + messages::recoverLimbo());
}

} // namespace vondal::rename
