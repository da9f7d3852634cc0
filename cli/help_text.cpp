/*
 * Gathers options, usage lines and exit codes and renders them twice: as two-column text for a
 * terminal and as a roff manual page. Both renderings walk the list from commandLineOptions, which
 * is built once, on first use, in the order commandsInHelpOrder gives. The tables hold
 * untranslated source texts, and Text::tr turns them into the operator's language at the moment of
 * rendering. Translated text goes through roff on its way into the manual page, while the terminal
 * text is aligned by displayWidth.
 */
#include "help_text.h"

#include "command.h"
#include "history_table.h"
#include "terminal_output.h"

#include <QCoreApplication>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    // The context `help` has to match the one in the QT_TRANSLATE_NOOP marks, because tr looks a
    // text up by context and source together; under another context the source text would be shown
    // untranslated.
    Q_DECLARE_TR_FUNCTIONS(help)
};

// The code is printed as it stands and the meaning is a source text for Text::tr. The rows are
// written by hand, not derived from the constants in exit_codes.h, so a change to a code has to be
// made in both places.
struct ExitCodeHelp {
    const char *code;
    const char *meaning;
};

// QT_TRANSLATE_NOOP only marks a text for extraction. The list is built during static
// initialisation, before main can install a translator, so the translation has to wait until the
// rows are rendered.
const QList<ExitCodeHelp> kExitCodes{
    {"0",
     QT_TRANSLATE_NOOP("help", "已更新（--dry-run：已計數；--recover：沒有未決的交易，與 --dry-run 同用時是本來就沒有；"
                               "--check：每一節都能更新）")},
    {"1", QT_TRANSLATE_NOOP("help", "資料庫、連線或設定錯誤，所有更新已復原（--recover：有資料庫無法查看；"
                                    "--check：有一節不能更新）")},
    {"2",
     QT_TRANSLATE_NOOP("help", "檢查未通過（沒有代號、空白代號、控制字元、新代號已存在、原代號不存在、"
                               "同一資料庫兩次、有原代號資料的欄位容不下新代號、外部鍵會清空或移動參照原代號的資料、"
                               "欄位把兩個代號視為同一個、沒有 --merge 而已有資料使用新代號、資料庫唯讀、"
                               "登入者不能更新某個資料表），資料未變更；--dry-run 因同樣的原因結束代碼為 2")},
    {"3", QT_TRANSLATE_NOOP("help", "提交時連線中斷，無法確認結果；請重新查詢原員工代號")},
    {"4", QT_TRANSLATE_NOOP("help", "跨資料庫的更新在某些資料庫中留在或可能留在未決狀態；請執行 EmpCode --recover"
                                    "（--recover --dry-run：有交易會被處理或仍未決）")},
    {"64", QT_TRANSLATE_NOOP("help", "用法錯誤：選項缺少值或以另一個選項為值、同一節給兩次、"
                                     "不同指令的選項同用、多餘的參數")},
    {"130",
     QT_TRANSLATE_NOOP("help", "被 Ctrl+C 中止（SIGTERM 為 143），任何模式、任何時刻，包括連線中；所有更新已復原")},
};

// The rename by --old and --new first, then the others in their order.
QList<const Command *> commandsInHelpOrder()
{
    // The command to show first is found by position: it is the last one in commands(). That list
    // must not be empty, and a command added after the rename would take its place at the top of
    // the help and the manual.
    QList<const Command *> ordered{commands().back().get()};
    for (const std::unique_ptr<Command> &command : commands())
        if (command.get() != ordered.first())
            ordered << command.get();
    return ordered;
}

QStringList usageLines()
{
    // A command whose usage() is null gets no usage line, though its options are still listed.
    QStringList lines;
    for (const Command *command : commandsInHelpOrder())
        if (const char *usage = command->usage())
            lines << Text::tr(usage);
    return lines;
}

QString spelledNames(const OptionHelp &option)
{
    // A one-letter name takes one hyphen and a longer one two, so the names `h` and `help` become
    // "-h, --help".
    QStringList spelled;
    for (const QString &name : option.names)
        spelled << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return spelled.join(QStringLiteral(", "));
}

QString optionColumn(const OptionHelp &option)
{
    // The value's name is stored as source text and translated only here; an option without one is
    // taken to be a plain switch and shows its names alone.
    QString column = spelledNames(option);
    if (!option.valueName.isEmpty())
        column += u' ' + Text::tr(option.valueName.toUtf8().constData());
    return column;
}

// Two columns, the second one starting where the widest first one ends.
QString twoColumns(const QList<std::pair<QString, QString>> &rows)
{
    // Widths are terminal columns, not characters, since a Chinese character fills two. With
    // "--undo 執行" (7 + 4 = 11 columns) as the widest cell, "-h, --help" (10) is followed by 11 -
    // 10 + 2 = 3 spaces and the widest cell itself by 2.
    int width = 0;
    for (const auto &[left, right] : rows)
        width = qMax(width, displayWidth(left));
    QString text;
    for (const auto &[left, right] : rows)
        text += QStringLiteral("  ") + left + QString(width - displayWidth(left) + 2, u' ') + right + u'\n';
    return text;
}

QString description()
{
    return Text::tr("員工代號更新：在資料庫的每個資料表中，將員工的原代號改為新代號。");
}

// Roff's special characters in text: a leading dot or quote would be a request, a backslash an
// escape, and a hyphen would be set as a typographic one.
QString roff(const QString &text)
{
    // Backslashes go first; after the hyphens, the backslash just put before each hyphen would be
    // escaped again. The leading dot or quote is looked for on each line, because a request can
    // begin on any of them. The zero-width `\&` moves it off the start: ".a-b" becomes "\&.a\-b".
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    QStringList lines = escaped.split(u'\n');
    for (QString &line : lines)
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(u'\n');
}

// Both members are source texts. A body is translated whole, so a translation has to keep its
// blank lines for the paragraphs to stay apart.
struct ManSection {
    const char *heading;
    const char *body; // paragraphs separated by blank lines
};

// The manual's prose beyond the options and exit codes.
const QList<ManSection> kManSections{
    {QT_TRANSLATE_NOOP("help", "相關檔案"),
     QT_TRANSLATE_NOOP(
         "help",
         "連線設定檔 dbxconnections.ini 與驅動程式設定檔 dbxdrivers.ini 放在程式旁邊"
         "（安裝後在程式所在的 lib/empcode 資料夾；套件的連線設定檔是 /etc/empcode/dbxconnections.ini，"
         "由程式旁的連結指向它），或由每位使用者的設定檔 ~/.config/Borland/DBExpress.ini 的 [DBExpress] 節指定："
         "Connection Registry File 與 Driver Registry File。\n\n"
         "連線設定檔的每一節是一個資料庫：DriverName、Database（本機路徑用內嵌引擎，主機:路徑 經由伺服器）、"
         "User_Name、Password、RoleName、ServerCharSet、SQLDialect、WaitOnLocks、Interbase TransIsolation、"
         "Trim Char、ConnectTimeout（伺服器多少秒沒有回應就放棄連線，預設 15）。沒有 --connection 時使用 [Vondal]。\n\n"
         "紀錄檔：$XDG_STATE_HOME/EmpCode/renames.jsonl（預設 ~/.local/state/EmpCode/renames.jsonl）。")},
    {QT_TRANSLATE_NOOP("help", "環境變數"),
     QT_TRANSLATE_NOOP("help", "XDG_CONFIG_HOME：每位使用者設定檔的位置。XDG_STATE_HOME：紀錄檔的位置。"
                               "LANGUAGE、LC_ALL、LC_MESSAGES、LANG：第一個有值的以 en 開頭時，命令列說英文；"
                               "否則說繁體中文。")},
    {QT_TRANSLATE_NOOP("help", "紀錄"),
     QT_TRANSLATE_NOOP(
         "help",
         "每次更新（包括被檢查拒絕的）在結果確定時、顯示任何訊息之前，"
         "以一行 JSON 記入紀錄檔：時間、使用者、資料庫、連線、代號、結果、每個資料表與欄位的筆數、"
         "所花的時間。每筆紀錄從新的一行開始，同時寫入的程式依序寫入。--history 從檔尾讀起，以表格列出最後幾次，"
         "控制字元以跳脫形式顯示；跨資料庫的一次更新只列一行，顯示它最後的結果。")},
    {QT_TRANSLATE_NOOP("help", "跨資料庫更新與補救"),
     QT_TRANSLATE_NOOP("help", "給兩次以上 --connection 時，所有資料庫在一個分散式交易中更新，以兩階段提交："
                               "先確認每個資料庫都能連上，再檢查代號，然後全部更新或全部不變。\n\n"
                               "若程式、機器或連線在準備與提交之間中斷，尚未提交的資料庫會把這次更新留在未決狀態，"
                               "相關資料被鎖住。--recover 依證據處理每一次這樣的更新：有資料庫記載已提交，"
                               "或見證資料庫已有新代號，就全部提交；否則有證據就全部撤銷；沒有證據就留著並說明原因。")},
    {QT_TRANSLATE_NOOP("help", "範例"),
     QT_TRANSLATE_NOOP("help", "EmpCode --check\n"
                               "EmpCode --old A002 --new A009 --dry-run\n"
                               "EmpCode --old A002 --new A009\n"
                               "EmpCode --batch pairs.txt\n"
                               "EmpCode --connection NorthShop --connection SouthShop --old A002 --new A009\n"
                               "EmpCode --recover\n"
                               "EmpCode --history 50\n"
                               "EmpCode --history 5f0c2d1e")},
};

// Literal text stands between .nf and .fi, which keeps its line breaks; other text is refilled by
// roff, so each paragraph needs its own .PP to remain separate.
QString manParagraphs(const QString &body, bool literal)
{
    if (literal)
        return QStringLiteral(".nf\n") + roff(body) + QStringLiteral("\n.fi\n");
    QString text;
    for (const QString &paragraph : body.split(QStringLiteral("\n\n")))
        text += QStringLiteral(".PP\n") + roff(paragraph) + u'\n';
    return text;
}

} // namespace

const QList<OptionHelp> &commandLineOptions()
{
    // What the renaming commands share, and what the program itself answers.
    static const QList<OptionHelp> shared{
        {{QStringLiteral("dry-run")},
         QString(),
         QT_TRANSLATE_NOOP("help", "不變更任何資料：依資料表與欄位，計算使用原代號的資料筆數；"
                                   "會使更新被拒絕的情形同樣拒絕，結束代碼與實際更新相同。")},
        {{QStringLiteral("merge")},
         QString(),
         QT_TRANSLATE_NOOP("help", "有資料已使用新代號（例如已離職員工的舊代號）時仍然更新：兩人的資料會合併，"
                                   "無法再分開。沒有這個選項時，這種更新會被拒絕。")},
        {{QStringLiteral("connection")},
         QStringLiteral(QT_TRANSLATE_NOOP("help", "名稱")),
         QT_TRANSLATE_NOOP("help", "使用連線設定檔的這一節（預設 Vondal）。給兩次以上時，在所有這些資料庫中"
                                   "一次更新，以兩階段提交。與 --history 同用時，只列出這些資料庫的紀錄。")},
    };
    static const QList<OptionHelp> program{
        {{QStringLiteral("h"), QStringLiteral("help")}, QString(), QT_TRANSLATE_NOOP("help", "顯示這段說明。")},
        {{QStringLiteral("v"), QStringLiteral("version")}, QString(), QT_TRANSLATE_NOOP("help", "顯示版本。")},
    };
    // The shared options go in just before the first command that does not rename, so they follow
    // the renaming commands' own options. This relies on the renaming commands standing together
    // at the front of the help order: one placed after, say, the history command would have its
    // options listed below the shared ones.
    static const QList<OptionHelp> options = [] {
        QList<OptionHelp> all;
        bool sharedAdded = false;
        for (const Command *command : commandsInHelpOrder()) {
            if (!command->renames() && !sharedAdded) {
                all += shared;
                sharedAdded = true;
            }
            all += command->ownOptions();
        }
        // Reached with the flag still unset only when every command renames; the shared options
        // then close the commands' part.
        if (!sharedAdded)
            all += shared;
        return all + program;
    }();
    return options;
}

QString helpText()
{
    QList<std::pair<QString, QString>> options;
    for (const OptionHelp &option : commandLineOptions())
        options.append({optionColumn(option), Text::tr(option.description)});
    QList<std::pair<QString, QString>> exitCodes;
    for (const ExitCodeHelp &exit : kExitCodes)
        exitCodes.append({QString::fromLatin1(exit.code), Text::tr(exit.meaning)});
    QString text = description() + u'\n';
    // The line about opening the window is printed only when the program runs under the name
    // EmpCode; the usage lines below say EmpCode under either name.
    if (commandName() == QLatin1String("EmpCode"))
        text += Text::tr("不帶參數時開啟視窗（--connection 名稱：使用連線設定檔的另一節）。") + u'\n';
    text += u'\n' + Text::tr("用法：") + u'\n';
    for (const QString &usage : usageLines())
        text += QStringLiteral("  EmpCode ") + usage + u'\n';
    return text + u'\n' + Text::tr("選項：") + u'\n' + twoColumns(options) + u'\n' + Text::tr("結束代碼：") + u'\n' +
           twoColumns(exitCodes);
}

QString manualPage(const QString &date)
{
    // Both values go into one arg call, which fills the places in a single pass, so a "%2" inside
    // the first value would not be taken for a place to fill. The other templates with two places
    // do the same.
    QString page =
        QStringLiteral(".TH EMPCODE 1 \"%1\" \"EmpCode %2\"\n").arg(date, QCoreApplication::applicationVersion());
    page += QStringLiteral(".SH %1\nempcode, EmpCode \\- %2\n").arg(roff(Text::tr("名稱")), roff(description()));
    page += QStringLiteral(".SH %1\n").arg(roff(Text::tr("用法")));
    for (const QString &usage : usageLines())
        page += QStringLiteral(".B empcode\n") + roff(usage) + QStringLiteral("\n.br\n");
    // Opening the window belongs to no command's usage(), so its synopsis is written out here.
    page += QStringLiteral(".B EmpCode\n[\\-\\-connection %1]\n").arg(roff(Text::tr("名稱")));
    page += QStringLiteral(".SH %1\n").arg(roff(Text::tr("說明")));
    page += manParagraphs(Text::tr("empcode 是命令列；EmpCode 帶參數時與它相同，不帶參數時開啟視窗。"
                                   "程式從資料庫的系統目錄找出每個有 EMPLOYEE_ID 欄位的資料表，再找出每個有 CHG_USER "
                                   "欄位的資料表，在一個交易中逐一更新：資料庫要嘛全部更新，要嘛完全不變。"),
                          false);
    page += QStringLiteral(".SH %1\n").arg(roff(Text::tr("選項")));
    for (const OptionHelp &option : commandLineOptions())
        page += QStringLiteral(".TP\n.B %1\n%2\n").arg(roff(optionColumn(option)), roff(Text::tr(option.description)));
    page += QStringLiteral(".SH %1\n").arg(roff(Text::tr("結束代碼")));
    for (const ExitCodeHelp &exit : kExitCodes)
        page += QStringLiteral(".TP\n.B %1\n%2\n").arg(QString::fromLatin1(exit.code), roff(Text::tr(exit.meaning)));
    // The address comparison picks out the last section, the examples, to be set literally with
    // one command per line. A section added after it would take over that treatment, and the
    // examples would be run together into a paragraph.
    for (const ManSection &section : kManSections)
        page += QStringLiteral(".SH %1\n").arg(roff(Text::tr(section.heading))) +
                manParagraphs(Text::tr(section.body), &section == &kManSections.last());
    return page;
}

} // namespace vondal::cli
