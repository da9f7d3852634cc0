// The run's own words for what it met, exactly as the shop's staff know them: a refusal of one
// pair's codes and the lines an error ends with. The window shows them as they stand; the command
// line shows them in English when the locale asks for it.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace vondal::rename::messages {

inline QString oldCodeMissing()
{
    return QCoreApplication::translate("messages", "原員工代號不存在目前資料中..!");
}
inline QString newCodeInUseOnRun()
{
    return QCoreApplication::translate("messages", "新員工代號已存在於目前資料中..!");
}
inline QString newCodeBlank()
{
    return QCoreApplication::translate("messages", "新代號不可為空白..!");
}
// A code pasted with a line break or a tab would be stored with it.
inline QString newCodeControl()
{
    return QCoreApplication::translate("messages", "新員工代號不可含有控制字元..!");
}
inline QString allRolledBack()
{
    return QCoreApplication::translate("messages", "所有更新已復原，資料未變更..!");
}
// The connection was lost while the commit was under way and the outcome could not be read back.
inline QString outcomeUnknown()
{
    return QCoreApplication::translate("messages", "無法確認更新是否已完成，請重新查詢原員工代號..!");
}
// Rows an earlier run over several databases left in limbo stay locked until it is resolved.
inline QString recoverLimbo()
{
    return QCoreApplication::translate("messages",
                                       "資料庫中有前次跨資料庫更新未完成的交易，請先執行 EmpCode --recover..!");
}

} // namespace vondal::rename::messages
