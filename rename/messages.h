// The texts the operator reads, exactly as the shop's staff know them.
#pragma once

#include <QString>

namespace vondal::rename::messages {

inline const QString kOldCodeMissing = QStringLiteral("原員工代號不存在目前資料中..!");
inline const QString kNewCodeInUseOnExit = QStringLiteral("新員工代號已存在目前資料中..!");
inline const QString kNewCodeInUseOnRun = QStringLiteral("新員工代號已存在於目前資料中..!");
inline const QString kNewCodeBlank = QStringLiteral("新代號不可為空白..!");
// A code pasted with a line break or a tab would be stored with it.
inline const QString kNewCodeControl = QStringLiteral("新員工代號不可含有控制字元..!");
inline const QString kDone = QStringLiteral("處理完成..!");
inline const QString kRolledBack = QStringLiteral("所有更新已復原，資料未變更..!");
// The connection was lost while the commit was under way and the outcome could not be read back.
inline const QString kOutcomeUnknown = QStringLiteral("無法確認更新是否已完成，請重新查詢原員工代號..!");

} // namespace vondal::rename::messages
