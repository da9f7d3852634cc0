#include "fb_error.h"

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <vector>

namespace vondal::driver::fb {
namespace {

// A status vector is a list of (argument type, value) pairs; a C string argument has two values.
std::vector<long> errorCodes(const intptr_t *vector)
{
    std::vector<long> codes;
    for (const intptr_t *p = vector; p && *p != isc_arg_end;) {
        const intptr_t type = *p++;
        if (type == isc_arg_gds)
            codes.push_back(static_cast<long>(*p));
        p += (type == isc_arg_cstring) ? 2 : 1;
    }
    return codes;
}

bool hasAny(const std::vector<long> &codes, std::initializer_list<long> wanted)
{
    return std::any_of(codes.begin(), codes.end(),
                       [&](long code) { return std::find(wanted.begin(), wanted.end(), code) != wanted.end(); });
}

ErrorKind classify(const std::vector<long> &codes, ErrorKind fallback)
{
    if (hasAny(codes, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
                       isc_att_shutdown, isc_shutdown}))
        return fallback == ErrorKind::ConnectionFailed ? fallback : ErrorKind::ConnectionLost;
    // A wait that ran out, or one not made (WaitOnLocks off), is said with the conflict's codes
    // as well: the holder is still there, so it is no conflict to try again at once.
    if (hasAny(codes, {isc_lock_timeout, isc_lock_conflict}))
        return ErrorKind::LockConflict;
    if (hasAny(codes, {isc_deadlock, isc_update_conflict}))
        return ErrorKind::UpdateConflict;
    if (hasAny(codes, {isc_cancelled}))
        return ErrorKind::Cancelled;
    return fallback;
}

} // namespace

DriverError toDriverError(const FbClient &client, Firebird::IStatus *status, ErrorKind fallbackKind)
{
    // Messages with long statement texts or many lines must not be cut short.
    std::string text(64 * 1024, '\0');
    const unsigned length = client.util()->formatStatus(text.data(), text.size(), status);
    text.resize(std::min<size_t>(length, text.size()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    std::vector<long> codes = errorCodes(status->getErrors());
    const ErrorKind kind = classify(codes, fallbackKind);
    return DriverError(kind, text, std::move(codes));
}

} // namespace vondal::driver::fb
