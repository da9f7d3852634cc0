#include "fb_driver.h"

#include "fb_attachment.h"
#include "fb_error.h"

#include <ibase.h>

#include <cstdio>
#include <exception>

namespace vondal::driver::fb {
namespace {

// Firebird 4's DPB item that sets how a session describes types (SET BIND); older servers and
// client libraries have no name for it and pass it by.
constexpr int kDpbSetBind = 93;
// The types Firebird 4 added, described as text: a Firebird 3 client library cannot describe them
// at all (a statement merely naming such a column failed with "Data type unknown"), and every value
// travels as text in this driver anyway, so nothing is lost.
constexpr const char *kTypesAsText = "int128 to varchar; decfloat to varchar; numeric(38) to varchar; "
                                     "time with time zone to varchar; timestamp with time zone to varchar";

} // namespace

std::unique_ptr<Attachment> FbDriver::attach(const LoginParams &params)
{
    return callClient(
        client_,
        [&](Status &status) {
            Disposed<Firebird::IXpbBuilder> dpb{
                client_->util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0)};
            dpb->insertString(&status, isc_dpb_user_name, params.userName.c_str());
            dpb->insertString(&status, isc_dpb_password, params.password.c_str());
            if (!params.roleName.empty())
                dpb->insertString(&status, isc_dpb_sql_role_name, params.roleName.c_str());
            if (!params.charSet.empty())
                dpb->insertString(&status, isc_dpb_lc_ctype, params.charSet.c_str());
            dpb->insertInt(&status, isc_dpb_sql_dialect, params.dialect);
            dpb->insertString(&status, kDpbSetBind, kTypesAsText);
            if (params.connectTimeoutSeconds > 0)
                dpb->insertInt(&status, isc_dpb_connect_timeout, params.connectTimeoutSeconds);
            if (!params.engineConfig.empty())
                dpb->insertString(&status, isc_dpb_config, params.engineConfig.c_str());
            if (params.createPageSize > 0)
                dpb->insertInt(&status, isc_dpb_page_size, params.createPageSize);
            Firebird::IProvider *provider = client_->provider();
            const auto length = dpb->getBufferLength(&status);
            const auto *buffer = dpb->getBuffer(&status);
            Owned<Firebird::IAttachment> attachment(
                client_, params.createPageSize > 0
                             ? provider->createDatabase(&status, params.database.c_str(), length, buffer)
                             : provider->attachDatabase(&status, params.database.c_str(), length, buffer));
            return std::unique_ptr<Attachment>(
                std::make_unique<FbAttachment>(client_, std::move(attachment), params.dialect));
        },
        ErrorKind::ConnectionFailed);
}

} // namespace vondal::driver::fb

// The entry function that the drivers file names in GetDriverFunc, the library's one export. Nothing
// may escape it into a program built apart from this library.
#ifdef _WIN32
#define VONDAL_DRIVER_ENTRY __declspec(dllexport)
#else
#define VONDAL_DRIVER_ENTRY __attribute__((visibility("default")))
#endif
extern "C" VONDAL_DRIVER_ENTRY bool getSQLDriverINTERBASE(const char *vendorLib,
                                                          vondal::driver::Driver **driver) noexcept
{
    try {
        auto client = vondal::driver::fb::FbClient::load(vendorLib);
        if (!client)
            return false;
        *driver = new vondal::driver::fb::FbDriver(std::move(client));
        return true;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "getSQLDriverINTERBASE: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "getSQLDriverINTERBASE: unknown failure\n");
    }
    return false;
}
