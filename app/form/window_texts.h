// The window's own texts, exactly as the shop's staff know them.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace vondal::app::texts {

inline QString committing()
{
    return QCoreApplication::translate("messages", "提交中…");
}

inline QString done()
{
    return QCoreApplication::translate("messages", "處理完成..!");
}
// Said when the focus leaves the new-code field; the run's own check says it in other words.
inline QString newCodeInUseOnExit()
{
    return QCoreApplication::translate("messages", "新員工代號已存在目前資料中..!");
}

} // namespace vondal::app::texts
