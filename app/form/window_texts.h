// The window's own texts, exactly as the shop's staff know them.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace vondal::app::texts {

inline QString committing()
{
    return QCoreApplication::translate("messages", "提交中…");
}

// Over the gauge while the server has been at one table for a while: the seconds counting up
// show that the window has not hung.
inline QString stillWorking(const QString &table, qint64 seconds)
{
    return QCoreApplication::translate("messages", "%1 處理中，已 %2 秒…").arg(table).arg(seconds);
}

inline QString countingLeftBehind()
{
    return QCoreApplication::translate("messages", "已提交，清點中…");
}

inline QString rollingBack()
{
    return QCoreApplication::translate("messages", "復原中…");
}

// The same while the rows others wrote meanwhile are counted, after the commit.
inline QString countingStillWorking(const QString &table, qint64 seconds)
{
    return QCoreApplication::translate("messages", "已提交，清點 %1 中，已 %2 秒…").arg(table).arg(seconds);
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
