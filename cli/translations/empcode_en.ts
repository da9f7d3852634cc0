<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>check</name>
    <message>
        <source>是</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>no</translation>
    </message>
    <message>
        <source>連線</source>
        <translation>connection</translation>
    </message>
    <message>
        <source>可連上</source>
        <translation>reachable</translation>
    </message>
    <message>
        <source>沒有這個資料表</source>
        <translation>no such table</translation>
    </message>
    <message>
        <source>有 EMPLOYEE_ID 與 EMPLOYEE_NAME</source>
        <translation>has EMPLOYEE_ID and EMPLOYEE_NAME</translation>
    </message>
    <message>
        <source>缺少 %1</source>
        <translation>lacks %1</translation>
    </message>
    <message>
        <source>伺服器版本</source>
        <translation>server version</translation>
    </message>
    <message>
        <source>ODS</source>
        <translation>ODS</translation>
    </message>
    <message>
        <source>頁面大小</source>
        <translation>page size</translation>
    </message>
    <message>
        <source>強制寫入</source>
        <translation>forced writes</translation>
    </message>
    <message>
        <source>EMPLOYEE</source>
        <translation>EMPLOYEE</translation>
    </message>
    <message>
        <source>第 1 輪（EMPLOYEE_ID）資料表</source>
        <translation>pass 1 (EMPLOYEE_ID) tables</translation>
    </message>
    <message>
        <source>第 2 輪（CHG_USER）資料表</source>
        <translation>pass 2 (CHG_USER) tables</translation>
    </message>
    <message>
        <source>未決的交易</source>
        <translation>in limbo</translation>
    </message>
    <message>
        <source>連線字元集</source>
        <translation>connection character set</translation>
    </message>
    <message>
        <source>員工資料抽樣</source>
        <translation>EMPLOYEE sample</translation>
    </message>
    <message>
        <source>%1 筆，%2 筆無法正確解碼</source>
        <translation>%1 rows, %2 not clean text</translation>
    </message>
    <message>
        <source>可以更新</source>
        <translation>renamable</translation>
    </message>
    <message>
        <source>寫入</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>可寫入每個代號欄位</source>
        <translation>every code column writable</translation>
    </message>
    <message>
        <source>%1 個問題，第一個：%2</source>
        <translation>%1 problems, the first: %2</translation>
    </message>
</context>
<context>
    <name>cli</name>
    <message>
        <source>EmpCode：視窗需要顯示器（找不到 DISPLAY 或 WAYLAND_DISPLAY）..!
沒有顯示器時請使用命令列，例如 EmpCode --old A002 --new A009；說明請見 EmpCode --help..!
</source>
        <translation>EmpCode: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set).
Without one, use the command line, for example EmpCode --old A002 --new A009; see EmpCode --help.
</translation>
    </message>
    <message>
        <source>用法請見 EmpCode --help..!</source>
        <translation>Try &apos;EmpCode --help&apos;.</translation>
    </message>
    <message>
        <source>觸發程序：</source>
        <translation>triggers: </translation>
    </message>
    <message>
        <source>合計		%1</source>
        <translation>total		%1</translation>
    </message>
    <message>
        <source>無法讀取 %1：%2..!</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1：無法查看：%2</source>
        <translation>%1: cannot be looked at: %2</translation>
    </message>
    <message>
        <source>將提交</source>
        <translation>would commit</translation>
    </message>
    <message>
        <source>已提交</source>
        <translation>committed</translation>
    </message>
    <message>
        <source>將撤銷</source>
        <translation>would roll back</translation>
    </message>
    <message>
        <source>已撤銷</source>
        <translation>rolled back</translation>
    </message>
    <message>
        <source>仍未決</source>
        <translation>left in limbo</translation>
    </message>
    <message>
        <source>%1：交易 %2 %3：%4（%5）</source>
        <translation>%1: transaction %2 %3: %4 (%5)</translation>
    </message>
    <message>
        <source>沒有可查看的資料庫：%1 中沒有任何連線設定..!</source>
        <translation>no database to look at: %1 holds no connection section</translation>
    </message>
    <message>
        <source>沒有未決的交易..!</source>
        <translation>nothing in limbo</translation>
    </message>
    <message>
        <source>需要 --old 與 --new 兩者..!</source>
        <translation>both --old and --new are needed</translation>
    </message>
    <message>
        <source>不認得的選項 %1..!</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>多餘的參數「%1」..!</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>第 %1 輪 %2 %3/%4 %5</source>
        <translation>pass %1 %2 %3/%4 %5</translation>
    </message>
    <message>
        <source>共更新 %1 個資料表中的 %2 筆資料..!</source>
        <translation>Changed %2 rows in %1 tables.</translation>
    </message>
    <message>
        <source>有資料已使用新員工代號；若確定要合併兩人的資料，請加上 --merge..!</source>
        <translation>Rows already hold the new code; add --merge if the two employees&apos; histories are to be merged.</translation>
    </message>
    <message>
        <source>依 --merge 合併：</source>
        <translation>Merged, as --merge allows:</translation>
    </message>
    <message>
        <source>--connection %1 與 --connection %2 是同一節..!</source>
        <translation>--connection %1 and --connection %2 name the same section.</translation>
    </message>
    <message>
        <source>--%1 缺少它的值（「%2」是一個選項）..!</source>
        <translation>--%1 lacks its value (&quot;%2&quot; is an option).</translation>
    </message>
    <message>
        <source>已停止：之後的未決交易未處理..!</source>
        <translation>Stopped: the transactions in limbo not yet reached were left as they are.</translation>
    </message>
    <message>
        <source>已停止，檢查未完成..!</source>
        <translation>Stopped; the check did not finish.</translation>
    </message>
    <message>
        <source>%1 不可與 %2 同用..!</source>
        <translation>%1 cannot be used with %2</translation>
    </message>
    <message>
        <source>視窗只開啟一個資料庫：--connection 只能給一次..!</source>
        <translation>the window opens one database: --connection may be given once</translation>
    </message>
    <message>
        <source>--connection 缺少它的值..!</source>
        <translation>--connection lacks its value</translation>
    </message>
    <message>
        <source>%1：%2/%3 個資料庫完成</source>
        <translation>%1: %2/%3 databases done</translation>
    </message>
    <message>
        <source>日誌中沒有執行 %1..!</source>
        <translation>The journal has no run %1.</translation>
    </message>
    <message>
        <source>%1 符合 %2 次執行（%3），請多給幾個字..!</source>
        <translation>%1 matches %2 runs (%3); give more of the id.</translation>
    </message>
    <message>
        <source>--history 只接受一個正整數，或一次執行的代號..!</source>
        <translation>--history takes one positive whole number, or a run&apos;s id.</translation>
    </message>
    <message>
        <source>執行 %1 是一次撤回，不能再撤回；請改為再更新一次..!</source>
        <translation>Run %1 is an undo and cannot be taken back; rename again instead.</translation>
    </message>
    <message>
        <source>執行 %1 的結果是「%2」，沒有可撤回的更新..!</source>
        <translation>Run %1 ended &quot;%2&quot;: it renamed nothing to take back.</translation>
    </message>
    <message>
        <source>執行 %1 的紀錄沒有記下連線設定的節名，無法撤回..!</source>
        <translation>The record of run %1 does not name its section; it cannot be taken back.</translation>
    </message>
    <message>
        <source>執行 %1 已由執行 %2 撤回..!</source>
        <translation>Run %1 was taken back by run %2.</translation>
    </message>
    <message>
        <source>執行 %1 之後，執行 %2 又更新了 %3 -&gt; %4，不能撤回..!</source>
        <translation>After run %1, run %2 renamed %3 -&gt; %4; it cannot be taken back.</translation>
    </message>
    <message>
        <source>原更新在 %1 引發了觸發程序 %2；它們寫入的資料不會還原..!</source>
        <translation>The rename set off the triggers %2 in %1; what they wrote is not restored.</translation>
    </message>
    <message>
        <source>提交中…</source>
        <translation>Committing…</translation>
    </message>
    <message>
        <source>與其他程式的更新衝突，已全部復原；%1 毫秒後重試（第 %2/%3 次）：%4</source>
        <translation>Conflicted with another program&apos;s update; everything was rolled back. Trying again in %1 ms (try %2 of %3): %4</translation>
    </message>
    <message>
        <source>執行 %1 是一次撤回，沒有可完成的資料..!</source>
        <translation>Run %1 is an undo; it has nothing to finish..!</translation>
    </message>
    <message>
        <source>執行 %1 的結果是「%2」，沒有可完成的更新..!</source>
        <translation>Run %1 ended “%2”; there is no rename to finish..!</translation>
    </message>
    <message>
        <source>執行 %1 的紀錄沒有記下連線設定的節名，無法完成..!</source>
        <translation>The record of run %1 does not name its connection section; it cannot be finished..!</translation>
    </message>
    <message>
        <source>執行 %1 已由執行 %2 撤回，不能完成..!</source>
        <translation>Run %1 was taken back by run %2; it cannot be finished..!</translation>
    </message>
    <message>
        <source>執行 %1 之後，執行 %2 又更新了 %3 -&gt; %4，不能完成..!</source>
        <translation>After run %1, run %2 renamed %3 -&gt; %4; it cannot be finished..!</translation>
    </message>
    <message>
        <source>%1 只能給一次..!</source>
        <translation>%1 may be given only once.</translation>
    </message>
    <message>
        <source>--%1 需要一次執行的代號..!</source>
        <translation>--%1 needs the id of a run.</translation>
    </message>
    <message>
        <source>%1 缺少它的值..!</source>
        <translation>%1 is missing its value.</translation>
    </message>
    <message>
        <source>第 %1 個參數「%2」不是有效的 UTF-8 文字..!</source>
        <translation>Argument %1 (%2) is not valid UTF-8 text.</translation>
    </message>
    <message>
        <source>有資料是原更新之後才使用這個代號的；若確定要把它們一併改回，請加上 --merge..!</source>
        <translation>Some rows took this code after the rename; to move them back too, add --merge.</translation>
    </message>
    <message>
        <source>執行 %1 的紀錄沒有記下它的代號，無法完成..!</source>
        <translation>The record of run %1 does not hold its codes; it cannot be finished.</translation>
    </message>
    <message>
        <source>紀錄檔 %1 第 %2 行不是完整的紀錄，略過..!</source>
        <translation>Line %2 of the journal %1 is not a whole record; passed by.</translation>
    </message>
    <message>
        <source>執行 %1 的紀錄沒有記下它的代號，無法撤回..!</source>
        <translation>The record of run %1 does not hold its codes; it cannot be taken back.</translation>
    </message>
    <message>
        <source>%1 有 %2 筆原本使用 %3 的資料併入了 %4</source>
        <translation>%1: %2 rows that used %3 were merged into %4</translation>
    </message>
    <message>
        <source>執行 %1 合併了資料，撤回會把合併進來的資料一併改走，不能撤回：</source>
        <translation>Run %1 merged rows; taking it back would move the merged rows too, so it cannot be taken back:</translation>
    </message>
    <message>
        <source>視窗不認得參數「%1」；命令列的選項請見 EmpCode --help..!</source>
        <translation>The window does not know the argument %1; see EmpCode --help for the command line&apos;s options.</translation>
    </message>
    <message>
        <source>%1 %2 已 %3 秒仍在處理：資料很多，或正等候其他程式鎖住的資料列</source>
        <translation>%1 %2: still at it after %3 s: many rows, or waiting for a row another program holds locked</translation>
    </message>
    <message>
        <source>已提交；清點更新期間其他程式以原代號寫入的資料…</source>
        <translation>Committed; counting rows that other programs wrote with the old code meanwhile…</translation>
    </message>
    <message>
        <source>復原中…</source>
        <translation>Rolling back…</translation>
    </message>
</context>
<context>
    <name>configuration</name>
    <message>
        <source>找不到連線設定檔 %1..!</source>
        <translation>the connections file %1 does not exist</translation>
    </message>
    <message>
        <source>連線設定檔 %1 中沒有 [%2] 這一節..!</source>
        <translation>the connections file %1 has no section [%2]</translation>
    </message>
    <message>
        <source>連線設定檔 %1 的 [%2] 缺少 %3..!</source>
        <translation>the section [%2] of the connections file %1 has no %3</translation>
    </message>
    <message>
        <source>驅動程式設定檔 %1 中沒有 [%2] 這一節（連線設定檔 %3 的 [%4] 用到它）..!</source>
        <translation>the drivers file %1 has no section [%2] (named by [%4] of the connections file %3)</translation>
    </message>
    <message>
        <source>驅動程式設定檔 %1 的 [%2] 缺少 %3..!</source>
        <translation>the section [%2] of the drivers file %1 has no %3</translation>
    </message>
    <message>
        <source>無法讀取連線設定檔 %1：%2..!</source>
        <translation>cannot read the connections file %1: %2</translation>
    </message>
</context>
<context>
    <name>db</name>
    <message>
        <source>不支援的 ServerCharSet: &apos;%1&apos;</source>
        <translation>unsupported ServerCharSet: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>輸入含有 %1 字碼頁無法表示的字元 %2，資料未送出..!</source>
        <translation>the input holds the character %2, which code page %1 cannot represent; nothing was sent</translation>
    </message>
    <message>
        <source>輸入無法轉換為 %1 字碼頁，資料未送出..!</source>
        <translation>the input cannot be converted to code page %1; nothing was sent</translation>
    </message>
    <message>
        <source>無法讀取連線設定檔 %1：%2</source>
        <translation>Cannot read the connections file %1: %2</translation>
    </message>
    <message>
        <source>ServerCharSet=OCTETS 不能作為連線的字元集（Firebird 不接受），請改為 NONE、BIG_5 或 UTF8..!</source>
        <translation>ServerCharSet=OCTETS cannot be a connection&apos;s character set (Firebird refuses it); use NONE, BIG_5 or UTF8.</translation>
    </message>
    <message>
        <source>程式結束中，已放棄開啟連線..!</source>
        <translation>The program is ending: the connection&apos;s opening was given up.</translation>
    </message>
    <message>
        <source>%1 在 %2 秒內沒有回應，已放棄連線（連線設定的 ConnectTimeout）..!</source>
        <translation>%1 did not answer within %2 seconds; the connection was given up (ConnectTimeout of the connection&apos;s section).</translation>
    </message>
</context>
<context>
    <name>help</name>
    <message>
        <source>檢查未通過（沒有代號、空白代號、控制字元、新代號已存在、原代號不存在、同一資料庫兩次、有原代號資料的欄位容不下新代號、外部鍵會清空或移動參照原代號的資料、欄位把兩個代號視為同一個、沒有 --merge 而已有資料使用新代號、資料庫唯讀、登入者不能更新某個資料表），資料未變更；--dry-run 因同樣的原因結束代碼為 2</source>
        <translation>refused by a check (no pair, blank code, control character, new code in use, old code missing, the same database twice, a column holding the old code that cannot hold the new one, a foreign key that would empty or move rows referring to the old code, codes a column compares as one, rows already holding the new code without --merge, a read-only database, a table the login may not update); nothing changed; --dry-run exits 2 for the same reasons</translation>
    </message>
    <message>
        <source>提交時連線中斷，無法確認結果；請重新查詢原員工代號</source>
        <translation>the connection was lost during the commit and the outcome is unknown; look the old code up again</translation>
    </message>
    <message>
        <source>代號</source>
        <translation>CODE</translation>
    </message>
    <message>
        <source>員工目前的代號。</source>
        <translation>The employee&apos;s code now.</translation>
    </message>
    <message>
        <source>要改成的代號（尚未使用）。</source>
        <translation>The code it becomes (not in use yet).</translation>
    </message>
    <message>
        <source>檔案</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>在一個交易中更新檔案（UTF-8）中每一行「原代號,新代號」。</source>
        <translation>Rename every OLD,NEW pair of the file (UTF-8) in one transaction.</translation>
    </message>
    <message>
        <source>名稱</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>使用連線設定檔的這一節（預設 Vondal）。給兩次以上時，在所有這些資料庫中一次更新，以兩階段提交。與 --history 同用時，只列出這些資料庫的紀錄。</source>
        <translation>The connections file&apos;s section to use (default Vondal). Given more than once: one rename over all of those databases, committed in two phases. With --history: only their records.</translation>
    </message>
    <message>
        <source>處理中斷的跨資料庫更新留下的未決交易，在 --connection 給的資料庫中（預設：每一節）；與 --dry-run 同用時只說明會怎麼做。</source>
        <translation>Resolve what an interrupted run over several databases left in limbo, in the databases given with --connection (default: every section); with --dry-run, only say what it would do.</translation>
    </message>
    <message>
        <source>顯示這段說明。</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>顯示版本。</source>
        <translation>Show the version.</translation>
    </message>
    <message>
        <source>資料庫、連線或設定錯誤，所有更新已復原（--recover：有資料庫無法查看；--check：有一節不能更新）</source>
        <translation>a database, connection or configuration error; everything was rolled back (with --recover: a database could not be looked at; with --check: a section cannot be renamed in)</translation>
    </message>
    <message>
        <source>--recover [--connection 名稱]... [--dry-run]</source>
        <translation>--recover [--connection NAME]... [--dry-run]</translation>
    </message>
    <message>
        <source>--check [--connection 名稱]...</source>
        <translation>--check [--connection NAME]...</translation>
    </message>
    <message>
        <source>員工代號更新：在資料庫的每個資料表中，將員工的原代號改為新代號。</source>
        <translation>員工代號更新 (Employee Code Updater): renames an employee&apos;s code in every table of the database.</translation>
    </message>
    <message>
        <source>環境變數</source>
        <translation>ENVIRONMENT</translation>
    </message>
    <message>
        <source>XDG_CONFIG_HOME：每位使用者設定檔的位置。XDG_STATE_HOME：紀錄檔的位置。LANGUAGE、LC_ALL、LC_MESSAGES、LANG：第一個有值的以 en 開頭時，命令列說英文；否則說繁體中文。</source>
        <translation>XDG_CONFIG_HOME: where the per-user settings file is. XDG_STATE_HOME: where the journal is. LANGUAGE, LC_ALL, LC_MESSAGES, LANG: when the first one set starts with en, the command line speaks English; otherwise Traditional Chinese.</translation>
    </message>
    <message>
        <source>紀錄</source>
        <translation>JOURNAL</translation>
    </message>
    <message>
        <source>跨資料庫更新與補救</source>
        <translation>CHAIN AND RECOVERY</translation>
    </message>
    <message>
        <source>給兩次以上 --connection 時，所有資料庫在一個分散式交易中更新，以兩階段提交：先確認每個資料庫都能連上，再檢查代號，然後全部更新或全部不變。

若程式、機器或連線在準備與提交之間中斷，尚未提交的資料庫會把這次更新留在未決狀態，相關資料被鎖住。--recover 依證據處理每一次這樣的更新：有資料庫記載已提交，或見證資料庫已有新代號，就全部提交；否則有證據就全部撤銷；沒有證據就留著並說明原因。</source>
        <translation>With --connection given more than once, every database is renamed in one distributed transaction, committed in two phases: first every database must answer, then the codes are checked, then all of them are renamed or none.

If the program, its machine or a connection is lost between the prepare and the commit, the databases that had not committed keep the run in limbo, its rows locked. --recover resolves each such run on evidence: committed everywhere when a database shows it committed or the witness holds the new code; rolled back everywhere when the evidence says so; otherwise left in limbo, with the reason.</translation>
    </message>
    <message>
        <source>範例</source>
        <translation>EXAMPLES</translation>
    </message>
    <message>
        <source>不變更任何資料：檢查 --connection 給的每一節（預設：每一節）能否更新：能否連上、伺服器與資料庫、EMPLOYEE、每輪的資料表數、未決的交易、字元集。</source>
        <translation>Change nothing: check whether a rename can run in each section given with --connection (default: every section): reachable, the server and database, EMPLOYEE, the tables of each pass, transactions in limbo, the character set.</translation>
    </message>
    <message>
        <source>列出連線設定檔的各節名稱，每行一個（供命令列補全使用）。</source>
        <translation>List the connections file&apos;s section names, one a line (for completion).</translation>
    </message>
    <message>
        <source>不帶參數時開啟視窗（--connection 名稱：使用連線設定檔的另一節）。</source>
        <translation>Without arguments the program opens its window (--connection NAME: on another section of the connections file).</translation>
    </message>
    <message>
        <source>用法：</source>
        <translation>Usage:</translation>
    </message>
    <message>
        <source>選項：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>結束代碼：</source>
        <translation>Exit codes:</translation>
    </message>
    <message>
        <source>用法</source>
        <translation>SYNOPSIS</translation>
    </message>
    <message>
        <source>說明</source>
        <translation>DESCRIPTION</translation>
    </message>
    <message>
        <source>empcode 是命令列；EmpCode 帶參數時與它相同，不帶參數時開啟視窗。程式從資料庫的系統目錄找出每個有 EMPLOYEE_ID 欄位的資料表，再找出每個有 CHG_USER 欄位的資料表，在一個交易中逐一更新：資料庫要嘛全部更新，要嘛完全不變。</source>
        <translation>empcode is the command line; EmpCode with arguments is the same, and without them opens the window. The program asks the database&apos;s catalog for every table with an EMPLOYEE_ID column, then every table with a CHG_USER column, and renames the code in each, in one transaction: the database ends either fully renamed or exactly as it was.</translation>
    </message>
    <message>
        <source>選項</source>
        <translation>OPTIONS</translation>
    </message>
    <message>
        <source>結束代碼</source>
        <translation>EXIT STATUS</translation>
    </message>
    <message>
        <source>相關檔案</source>
        <translation>FILES</translation>
    </message>
    <message>
        <source>--old 代號 --new 代號 [--connection 名稱]... [--dry-run] [--merge]</source>
        <translation>--old CODE --new CODE [--connection NAME]... [--dry-run] [--merge]</translation>
    </message>
    <message>
        <source>--batch 檔案 [--connection 名稱]... [--dry-run] [--merge]</source>
        <translation>--batch FILE [--connection NAME]... [--dry-run] [--merge]</translation>
    </message>
    <message>
        <source>不變更任何資料：依資料表與欄位，計算使用原代號的資料筆數；會使更新被拒絕的情形同樣拒絕，結束代碼與實際更新相同。</source>
        <translation>Change nothing: count the rows holding the old code, by table and column; whatever would make the rename refuse is refused the same way, with the rename&apos;s exit code.</translation>
    </message>
    <message>
        <source>有資料已使用新代號（例如已離職員工的舊代號）時仍然更新：兩人的資料會合併，無法再分開。沒有這個選項時，這種更新會被拒絕。</source>
        <translation>Rename even where rows already hold the new code (such as a former employee&apos;s code given again): the two histories merge and cannot be parted again. Without this option such a rename is refused.</translation>
    </message>
    <message>
        <source>已更新（--dry-run：已計數；--recover：沒有未決的交易，與 --dry-run 同用時是本來就沒有；--check：每一節都能更新）</source>
        <translation>renamed (or, with --dry-run, counted; with --recover, nothing is left in limbo, and with --recover --dry-run, nothing was in limbo; with --check, every section can be renamed in)</translation>
    </message>
    <message>
        <source>跨資料庫的更新在某些資料庫中留在或可能留在未決狀態；請執行 EmpCode --recover（--recover --dry-run：有交易會被處理或仍未決）</source>
        <translation>a run over several databases is, or may be, left in limbo in some of them; run EmpCode --recover (with --recover --dry-run: something would be resolved or left in limbo)</translation>
    </message>
    <message>
        <source>用法錯誤：選項缺少值或以另一個選項為值、同一節給兩次、不同指令的選項同用、多餘的參數</source>
        <translation>usage error: an option without its value or with another option as its value, a section named twice, options of different commands together, an argument left over</translation>
    </message>
    <message>
        <source>被 Ctrl+C 中止（SIGTERM 為 143），任何模式、任何時刻，包括連線中；所有更新已復原</source>
        <translation>stopped by Ctrl+C (143 by SIGTERM), in any mode and at any moment, connecting included; everything was rolled back</translation>
    </message>
    <message>
        <source>連線設定檔 dbxconnections.ini 與驅動程式設定檔 dbxdrivers.ini 放在程式旁邊（安裝後在程式所在的 lib/empcode 資料夾；套件的連線設定檔是 /etc/empcode/dbxconnections.ini，由程式旁的連結指向它），或由每位使用者的設定檔 ~/.config/Borland/DBExpress.ini 的 [DBExpress] 節指定：Connection Registry File 與 Driver Registry File。

連線設定檔的每一節是一個資料庫：DriverName、Database（本機路徑用內嵌引擎，主機:路徑 經由伺服器）、User_Name、Password、RoleName、ServerCharSet、SQLDialect、WaitOnLocks、Interbase TransIsolation、Trim Char、ConnectTimeout（伺服器多少秒沒有回應就放棄連線，預設 15）。沒有 --connection 時使用 [Vondal]。

紀錄檔：$XDG_STATE_HOME/EmpCode/renames.jsonl（預設 ~/.local/state/EmpCode/renames.jsonl）。</source>
        <translation>The connections file dbxconnections.ini and the drivers file dbxdrivers.ini sit beside the program (once installed, in its lib/empcode folder; the package&apos;s connections file is /etc/empcode/dbxconnections.ini, reached through a link beside the program), or where the per-user settings file ~/.config/Borland/DBExpress.ini names them in its [DBExpress] section: Connection Registry File and Driver Registry File.

Each section of the connections file is one database: DriverName, Database (a local path opens through the embedded engine, host:path through a server), User_Name, Password, RoleName, ServerCharSet, SQLDialect, WaitOnLocks, Interbase TransIsolation, Trim Char, ConnectTimeout (the seconds a server may take to answer before the connection is given up, 15 by default). Without --connection the section [Vondal] is used.

The journal: $XDG_STATE_HOME/EmpCode/renames.jsonl (by default ~/.local/state/EmpCode/renames.jsonl).</translation>
    </message>
    <message>
        <source>每次更新（包括被檢查拒絕的）在結果確定時、顯示任何訊息之前，以一行 JSON 記入紀錄檔：時間、使用者、資料庫、連線、代號、結果、每個資料表與欄位的筆數、所花的時間。每筆紀錄從新的一行開始，同時寫入的程式依序寫入。--history 從檔尾讀起，以表格列出最後幾次，控制字元以跳脫形式顯示；跨資料庫的一次更新只列一行，顯示它最後的結果。</source>
        <translation>Every rename attempt, refusals by the checks included, is recorded as one line of JSON as soon as its outcome is known, before any message shows: time, user, database, section, codes, outcome, rows per table and column, and the work&apos;s time. Each record begins a line of its own, and programs writing at once take turns. --history reads from the journal&apos;s end and prints the last ones as a table, control characters shown as escapes; a run over several databases shows once, with how it finally ended.</translation>
    </message>
    <message>
        <source>--history [N | 執行] [--connection 名稱]...</source>
        <translation>--history [N | RUN] [--connection NAME]...</translation>
    </message>
    <message>
        <source>EmpCode --check
EmpCode --old A002 --new A009 --dry-run
EmpCode --old A002 --new A009
EmpCode --batch pairs.txt
EmpCode --connection NorthShop --connection SouthShop --old A002 --new A009
EmpCode --recover
EmpCode --history 50
EmpCode --history 5f0c2d1e</source>
        <translation>EmpCode --check
EmpCode --old A002 --new A009 --dry-run
EmpCode --old A002 --new A009
EmpCode --batch pairs.txt
EmpCode --connection NorthShop --connection SouthShop --old A002 --new A009
EmpCode --recover
EmpCode --history 50
EmpCode --history 5f0c2d1e</translation>
    </message>
    <message>
        <source>列出紀錄中最後 N 次更新（預設 20）：EmpCode --history [N]。給一次執行的代號（表中「執行」一欄，或它的開頭；只有數字時至少七位）時，完整列出那一次：代號、資料庫、每次結果、每個資料表與欄位的筆數、觸發程序與略過的原因。</source>
        <translation>Print the journal&apos;s last N attempts (default 20): EmpCode --history [N]. Given a run&apos;s id (the table&apos;s run column, or its beginning; at least seven digits when it has only digits), print that run whole: its codes, databases, every outcome, the rows per table and column, the triggers and why pairs were left out.</translation>
    </message>
    <message>
        <source>執行</source>
        <translation>RUN</translation>
    </message>
    <message>
        <source>撤回一次更新（--history 的「執行」一欄，或它的開頭）：在它更新過的資料庫中，以同樣的檢查把每組代號改回來。之後又有更新動到它的代號、它沒有更新成功、它本身是撤回，都會拒絕。先說明觸發程序寫入而不會還原的資料，以及之後才使用新代號、也會一併改回的筆數；可與 --dry-run 同用。</source>
        <translation>Take a rename back (the run column of --history, or its beginning): every pair renamed back in the databases it changed, with the same checks. Refused when a later rename touched its codes, when it did not end renamed, or when it is an undo itself. It first names the triggers whose writes are not restored, and counts the rows that took the new code later, which are renamed back too; goes with --dry-run.</translation>
    </message>
    <message>
        <source>--undo 執行 [--dry-run] [--merge]</source>
        <translation>--undo RUN [--dry-run] [--merge]</translation>
    </message>
    <message>
        <source>--finish 執行 [--dry-run]</source>
        <translation>--finish RUN [--dry-run]</translation>
    </message>
    <message>
        <source>完成一次更新：把更新期間或之後其他程式以原代號寫入的資料（--history 執行 的「仍是原代號」）改為新代號，在它更新過的資料庫中、一個交易中（跨越多個資料庫的更新，在所有這些資料庫中）。原代號又成為員工的代號、新代號已不屬於任何員工、它沒有更新成功或已被撤回、之後又有更新動到它的代號，都會拒絕；可與 --dry-run 同用。</source>
        <translation>Finish a rename: the rows that other programs wrote with the old code during or after it (“still the old code” in --history RUN) get the new code, in the database it renamed, in one transaction (for a rename over several databases, in all of them). Refused when the old code is an employee&apos;s again, the new code is nobody&apos;s any more, the run did not end renamed or was taken back, or a later rename touched its codes; may be used with --dry-run.</translation>
    </message>
</context>
<context>
    <name>history</name>
    <message>
        <source>已更新</source>
        <translation>renamed</translation>
    </message>
    <message>
        <source>已拒絕</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>已復原</source>
        <translation>rolled back</translation>
    </message>
    <message>
        <source>結果不明</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>已準備</source>
        <translation>prepared</translation>
    </message>
    <message>
        <source>未決</source>
        <translation>in limbo</translation>
    </message>
    <message>
        <source>補救：已提交</source>
        <translation>recovered: committed</translation>
    </message>
    <message>
        <source>補救：已撤銷</source>
        <translation>recovered: rolled back</translation>
    </message>
    <message>
        <source>%1（共 %2 組）</source>
        <translation>%1 (%2 pairs)</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>time</translation>
    </message>
    <message>
        <source>使用者</source>
        <translation>user</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>outcome</translation>
    </message>
    <message>
        <source>筆數</source>
        <translation>rows</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>代號</source>
        <translation>codes</translation>
    </message>
    <message>
        <source>執行</source>
        <translation>run</translation>
    </message>
    <message>
        <source>資料庫</source>
        <translation>database</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>%1 筆</source>
        <translation>%1 rows</translation>
    </message>
    <message>
        <source>；觸發程序：%1</source>
        <translation>; triggers: %1</translation>
    </message>
    <message>
        <source>；%1</source>
        <translation>; %1</translation>
    </message>
    <message>
        <source>連線設定</source>
        <translation>section</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>changes</translation>
    </message>
    <message>
        <source>無</source>
        <translation>none</translation>
    </message>
    <message>
        <source>合併</source>
        <translation>merged</translation>
    </message>
    <message>
        <source>新員工代號 %1 原有的 %2 筆資料併入 %3</source>
        <translation>%2 rows that held the new code %1 joined %3</translation>
    </message>
    <message>
        <source>（已撤回）</source>
        <translation> (taken back)</translation>
    </message>
    <message>
        <source>（撤回 %1）</source>
        <translation> (undoes %1)</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Finishes</translation>
    </message>
    <message>
        <source>重試</source>
        <translation>Retries</translation>
    </message>
    <message>
        <source>仍是原代號</source>
        <translation>Still the old code</translation>
    </message>
    <message>
        <source>未開始</source>
        <translation>not started</translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message>
        <source>原員工代號不存在目前資料中..!</source>
        <translation>The old code is not in the data.</translation>
    </message>
    <message>
        <source>新員工代號已存在於目前資料中..!</source>
        <translation>The new code is already in use in the data.</translation>
    </message>
    <message>
        <source>新代號不可為空白..!</source>
        <translation>The new code cannot be blank.</translation>
    </message>
    <message>
        <source>新員工代號不可含有控制字元..!</source>
        <translation>The new code cannot hold a control character.</translation>
    </message>
    <message>
        <source>處理完成..!</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>所有更新已復原，資料未變更..!</source>
        <translation>Everything was rolled back; the data is unchanged.</translation>
    </message>
    <message>
        <source>無法確認更新是否已完成，請重新查詢原員工代號..!</source>
        <translation>Whether the rename was committed cannot be told; look the old code up again.</translation>
    </message>
    <message>
        <source>資料庫中有前次跨資料庫更新未完成的交易，請先執行 EmpCode --recover..!</source>
        <translation>The database holds an unfinished transaction of an earlier run over several databases; run EmpCode --recover first.</translation>
    </message>
</context>
<context>
    <name>rename</name>
    <message>
        <source>不是有效的 UTF-8 文字..!</source>
        <translation>not valid UTF-8</translation>
    </message>
    <message>
        <source>應為「原代號,新代號」，卻有 %1 個欄位..!</source>
        <translation>expected OLD,NEW: %1 fields</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>%1 記載它已提交</source>
        <translation>%1 shows it committed</translation>
    </message>
    <message>
        <source>%1 記載它已撤銷</source>
        <translation>%1 shows it rolled back</translation>
    </message>
    <message>
        <source>見證資料庫 %1 不在查看的資料庫中或無法連上，請查看它後再執行 --recover..!</source>
        <translation>its witness %1 is not among the databases looked at or cannot be reached; look at it, then run --recover again</translation>
    </message>
    <message>
        <source>見證資料庫 %1 仍將它留在未決狀態，沒有資料庫提交過它..!</source>
        <translation>its witness %1 still holds it in limbo: no database had committed it</translation>
    </message>
    <message>
        <source>由舊版程式寫入，沒有記載要在 %1 查看的代號，請在那裡查詢代號後以 gfix 提交或撤銷..!</source>
        <translation>written by an earlier version, it names no codes to look at in %1; look the codes up there, then commit or roll back with gfix</translation>
    </message>
    <message>
        <source>見證資料庫 %1 有 %2，已沒有 %3..!</source>
        <translation>its witness %1 holds %2 and no longer %3</translation>
    </message>
    <message>
        <source>見證資料庫 %1 仍有 %2，沒有 %3..!</source>
        <translation>its witness %1 still holds %2 and not %3</translation>
    </message>
    <message>
        <source>見證資料庫 %1 同時有 %2 與 %3，請查看它後再執行 --recover..!</source>
        <translation>its witness %1 holds both %2 and %3: look at it, then run --recover again</translation>
    </message>
    <message>
        <source>見證資料庫 %1 既沒有 %2 也沒有 %3，請查看它後再執行 --recover..!</source>
        <translation>its witness %1 holds neither %2 nor %3: look at it, then run --recover again</translation>
    </message>
    <message>
        <source>無法讀取見證資料庫：%1</source>
        <translation>its witness could not be read: %1</translation>
    </message>
    <message>
        <source>處理失敗：%1</source>
        <translation>its resolution failed: %1</translation>
    </message>
    <message>
        <source>與 %1 是同一個資料庫（%2）..!</source>
        <translation>is the same database as %1 (%2)</translation>
    </message>
    <message>
        <source>原員工代號 %1 不存在任何資料庫中..!</source>
        <translation>old code %1: no employee holds it in any database</translation>
    </message>
    <message>
        <source>準備提交</source>
        <translation>prepare</translation>
    </message>
    <message>
        <source>準備提交時與 %1 的連線中斷，該資料庫可能留有未決的交易並鎖住資料，請在每個資料庫都能連上後執行 EmpCode --recover..!</source>
        <translation>The connection to %1 was lost while the rename was being prepared: it may be held in limbo there, its rows locked. Run EmpCode --recover once every database is reachable.</translation>
    </message>
    <message>
        <source>原員工代號 %1 已不存在..!</source>
        <translation>old code %1: no employee holds it any more</translation>
    </message>
    <message>
        <source>沒有要更新的代號..!</source>
        <translation>no pair of codes to rename</translation>
    </message>
    <message>
        <source>各資料庫的更新都已準備，但未全部提交，請執行 EmpCode --recover..!</source>
        <translation>The rename is prepared in every database but not committed in all; run EmpCode --recover.</translation>
    </message>
    <message>
        <source>資料表 %2 的外部鍵 %1 不允許直接變更它所參照的員工代號..!</source>
        <translation>The foreign key %1 of table %2 does not allow the employee&apos;s code it refers to to change.</translation>
    </message>
    <message>
        <source>原員工代號是空白..!</source>
        <translation>old code is blank</translation>
    </message>
    <message>
        <source>新員工代號是空白..!</source>
        <translation>new code is blank</translation>
    </message>
    <message>
        <source>原員工代號含有控制字元..!</source>
        <translation>old code holds a control character</translation>
    </message>
    <message>
        <source>新員工代號含有控制字元..!</source>
        <translation>new code holds a control character</translation>
    </message>
    <message>
        <source>原員工代號 %1 也在第 %2 行..!</source>
        <translation>old code %1 is also on line %2</translation>
    </message>
    <message>
        <source>新員工代號 %1 也在第 %2 行..!</source>
        <translation>new code %1 is also on line %2</translation>
    </message>
    <message>
        <source>原員工代號 %1 是第 %2 行的新員工代號，不接受連鎖或對調..!</source>
        <translation>old code %1 is the new code of line %2 (chains and swaps are refused)</translation>
    </message>
    <message>
        <source>原員工代號 %1 不存在..!</source>
        <translation>old code %1: no employee holds it</translation>
    </message>
    <message>
        <source>原員工代號 %1 與第 %2 行的原員工代號是同一位員工（%3）..!</source>
        <translation>old code %1 is the same employee&apos;s code as line %2&apos;s (%3)</translation>
    </message>
    <message>
        <source>%1 容不下原員工代號 %2，略過..!</source>
        <translation>%1 cannot hold the old code %2: left out</translation>
    </message>
    <message>
        <source>%1 容不下 %2 組代號的原員工代號（%3 等），略過..!</source>
        <translation>%1 cannot hold the old codes of %2 pairs (%3 and others): left out</translation>
    </message>
    <message>
        <source>%1 容不下新員工代號 %2，也沒有資料使用原員工代號 %3，略過..!</source>
        <translation>%1 cannot hold the new code %2 and no row holds the old code %3: left out</translation>
    </message>
    <message>
        <source>%1 容不下 %2 組代號的新員工代號（%3 等），也沒有資料使用其原員工代號，略過..!</source>
        <translation>%1 cannot hold the new codes of %2 pairs (%3 and others) and no row holds their old codes: left out</translation>
    </message>
    <message>
        <source>%1.%2 是 %3，有資料使用原員工代號 %4，卻容不下新員工代號 %5..!</source>
        <translation>%1.%2 is %3: rows hold the old code %4, but it cannot hold the new code %5</translation>
    </message>
    <message>
        <source>另有 %1 個欄位也是如此..!</source>
        <translation>%1 more columns are the same.</translation>
    </message>
    <message>
        <source>未更新任何資料..!</source>
        <translation>Nothing was renamed.</translation>
    </message>
    <message>
        <source>無法將這次更新記入紀錄檔 %1：%2..!</source>
        <translation>The rename could not be recorded in %1: %2</translation>
    </message>
    <message>
        <source>無法建立它的資料夾</source>
        <translation>its folder cannot be made</translation>
    </message>
    <message>
        <source>無法讀回更新的結果：%1</source>
        <translation>The rename&apos;s outcome could not be read back: %1</translation>
    </message>
    <message>
        <source>新員工代號 %1</source>
        <translation>new code %1</translation>
    </message>
    <message>
        <source>原員工代號 %1</source>
        <translation>old code %1</translation>
    </message>
    <message>
        <source>第 %1 行的%2</source>
        <translation>line %1&apos;s %2</translation>
    </message>
    <message>
        <source>%1 與%2 在 %3 中視為同一個代號..!</source>
        <translation>%1 and %2 are the same code in %3.</translation>
    </message>
    <message>
        <source>%1 在 %2.%3 中與員工代號 %4 視為同一個代號，%5 筆資料分不出是誰的..!</source>
        <translation>%1 is the same code as employee %4 in %2.%3: %5 rows cannot be told apart.</translation>
    </message>
    <message>
        <source>%1.%2 已有 %3 筆資料使用新員工代號 %4，會與原員工代號 %5 的資料合併..!</source>
        <translation>%1.%2 has %3 rows holding the new code %4 already; they would merge with the rows of the old code %5.</translation>
    </message>
    <message>
        <source>新員工代號 %1 已有 %2 筆資料（可能屬於以前用過這個代號的員工）。更新後，這些資料會與原員工代號 %3 的資料合併，再也分不開：</source>
        <translation>The new code %1 is held by %2 rows already (perhaps of an employee who had the code before). Renamed, they merge with the rows of the old code %3 for good:</translation>
    </message>
    <message>
        <source>確定要合併嗎？</source>
        <translation>Merge them?</translation>
    </message>
    <message>
        <source>%1 的外部鍵 %2（ON UPDATE SET NULL）會清空 %3 筆參照原員工代號的資料..!</source>
        <translation>The foreign key %2 of %1 (ON UPDATE SET NULL) would empty %3 rows that refer to the old code.</translation>
    </message>
    <message>
        <source>%1 的外部鍵 %2（ON UPDATE SET DEFAULT）會把 %3 筆參照原員工代號的資料改成預設值..!</source>
        <translation>The foreign key %2 of %1 (ON UPDATE SET DEFAULT) would give %3 rows that refer to the old code the default value.</translation>
    </message>
    <message>
        <source>%1 的外部鍵 %2（ON UPDATE %3）不隨更新連動，有 %4 筆資料參照原員工代號，更新會失敗..!</source>
        <translation>The foreign key %2 of %1 (ON UPDATE %3) does not follow the rename: %4 rows refer to the old code, so the rename would fail.</translation>
    </message>
    <message>
        <source>資料庫是唯讀的（read only），無法更新..!</source>
        <translation>The database is read-only; nothing can be renamed.</translation>
    </message>
    <message>
        <source>登入的使用者 %1 沒有更新 %2.%3 的權限（UPDATE）..!</source>
        <translation>The login %1 has no UPDATE privilege on %2.%3.</translation>
    </message>
    <message>
        <source>不是有效的 UTF-16 文字..!</source>
        <translation>not valid UTF-16</translation>
    </message>
    <message>
        <source>檔案含有 NUL 字元，可能是沒有 BOM 的 UTF-16 檔案；請存成 UTF-8..!</source>
        <translation>the file holds NUL characters: perhaps UTF-16 without its byte-order mark; save it as UTF-8</translation>
    </message>
    <message>
        <source>未預期的錯誤：%1</source>
        <translation>unexpected error: %1</translation>
    </message>
    <message>
        <source>%1,%2 這組代號也在第 %3 行..!</source>
        <translation>the pair %1,%2 is also on line %3</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>committing</translation>
    </message>
    <message>
        <source>更新資料</source>
        <translation>renaming</translation>
    </message>
    <message>
        <source>檢查代號</source>
        <translation>checking the codes</translation>
    </message>
    <message>
        <source>開啟連線</source>
        <translation>connecting</translation>
    </message>
    <message>
        <source>已要求中止，但有資料庫的更新未能撤銷，請執行 EmpCode --recover..!</source>
        <translation>Stopped as asked, but a database&apos;s changes could not be rolled back; run EmpCode --recover.</translation>
    </message>
    <message>
        <source>%1：更新期間其他程式寫入的 %2 筆資料仍是原員工代號..!</source>
        <translation>%1: %2 rows written by other programs during the rename still hold an old code..!</translation>
    </message>
    <message>
        <source>%1：更新期間其他程式寫入的 %2 筆資料仍是原員工代號 %3..!</source>
        <translation>%1: %2 rows written by other programs during the rename still hold the old code %3..!</translation>
    </message>
    <message>
        <source>無法清點更新後仍是原員工代號的資料：%1</source>
        <translation>Could not count the rows that still hold an old code after the rename: %1</translation>
    </message>
    <message>
        <source>原員工代號 %1 又是一位員工的代號，不能再把資料改為 %2..!</source>
        <translation>The old code %1 is an employee&apos;s code again; its rows cannot be changed to %2..!</translation>
    </message>
    <message>
        <source>新員工代號 %1 已不屬於任何員工，不能把資料改為它..!</source>
        <translation>The new code %1 no longer belongs to any employee; rows cannot be changed to it..!</translation>
    </message>
    <message>
        <source>%1 在 %2.%3 中與員工代號 %4 視為同一個代號，更新後 %5 筆資料分不出是誰的..!</source>
        <translation>%1 is the same code as employee %4 in %2.%3: afterwards %5 rows could not be told apart.</translation>
    </message>
    <message>
        <source>%1.%2 有 %3 筆資料是原更新之後才使用 %4 的，撤回會把它們也改成 %5..!</source>
        <translation>%1.%2 has %3 rows that took %4 after the rename; taking it back would change them to %5 too.</translation>
    </message>
    <message>
        <source>%1 的外部鍵 %2（ON UPDATE CASCADE）會把 %3 筆參照原員工代號的資料改成新員工代號 %4，但 %5 容不下它..!</source>
        <translation>The foreign key %2 of %1 (ON UPDATE CASCADE) would give the new code %4 to %3 rows that refer to the old code, but %5 cannot hold it.</translation>
    </message>
    <message>
        <source>%1 的檢查條件 %2 不允許新員工代號 %3：%4 筆使用原員工代號 %5 的資料會違反它..!</source>
        <translation>The check %2 of %1 does not allow the new code %3: %4 rows of the old code %5 would break it.</translation>
    </message>
    <message>
        <source>新員工代號 %1 已存在於目前資料中..!</source>
        <translation>new code %1 is in use</translation>
    </message>
    <message>
        <source>（在資料表 %1 的 %2 欄位，其他程式正在更新同一筆資料）</source>
        <translation>(in table %1, column %2: another program is changing the same row)</translation>
    </message>
    <message>
        <source>%1 等 %2 個資料表之一</source>
        <translation>one of %1 and the rest of %2 tables</translation>
    </message>
    <message>
        <source>%1 之一</source>
        <translation>one of %1</translation>
    </message>
    <message>
        <source>見證資料庫 %1 已不在未決狀態，它已提交..!</source>
        <translation>The witness database %1 no longer holds it in limbo: it was committed..!</translation>
    </message>
    <message>
        <source>新員工代號 %1 已不屬於任何資料庫中的員工，不能把資料改為它..!</source>
        <translation>The new employee code %1 is no employee&apos;s in any of the databases any more; the rows cannot be given it..!</translation>
    </message>
    <message>
        <source>無法連上 %1，未檢查代號，資料未變更..!</source>
        <translation>cannot reach %1: no code was checked and nothing changed</translation>
    </message>
</context>
</TS>
